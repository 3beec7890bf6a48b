#!/usr/bin/env bash
# The built program under Xvfb, started with tsrfolder:<folder> on a folder
# holding a picture named kestrel, a JPEG whose Exif description says
# kestrel, a PDF with kestrel as page text and three files without it.
# "kestrel" typed into the easy-search field and Return must fill the
# search-results grid with those three. Writes test-output/easy-search.png
# once the screen has settled; fails when the window never comes, the
# screen never settles or the program raised an alert.
#
#   easy_search_test.sh <build folder> [output picture]
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=$(cd "${1:?build folder}" && pwd)
BUNDLE="$BUILD/Tessaro.app"
OUT="${2:-$BUILD/test-output/easy-search.png}"

if [ ! -x "$BUNDLE/bin/Tessaro" ]; then
    echo "easy_search_test.sh: no program at $BUNDLE/bin/Tessaro" >&2
    exit 1
fi

# shellcheck source=program_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/program_session.sh"
program_home
birds="$work/home/Pictures/Birds"
mkdir -p "$birds" "$(dirname "$OUT")"

/usr/bin/python3 - "$ROOT/resources/sane/pages/photo.png" "$birds" <<'PY'
import os, struct, sys
from PIL import Image

source, folder = sys.argv[1], sys.argv[2]
photo = Image.open(source).convert("RGB").crop((38, 38, 622, 422))

def exif_block(description):
    # Little-endian TIFF: IFD0 with the description and the Exif pointer,
    # the Exif IFD with the version (without it nothing is read).
    text = description.encode("ascii") + b"\0"
    ifd0_at, exif_at = 8, 8 + 2 + 2 * 12 + 4
    text_at = exif_at + 2 + 12 + 4
    tiff = b"II*\0" + struct.pack("<I", ifd0_at)
    tiff += struct.pack("<H", 2)
    tiff += struct.pack("<HHII", 0x010E, 2, len(text), text_at)
    tiff += struct.pack("<HHII", 0x8769, 4, 1, exif_at)
    tiff += struct.pack("<I", 0)
    tiff += struct.pack("<H", 1) + struct.pack("<HHI", 0x9000, 7, 4) + b"0230" + struct.pack("<I", 0)
    return b"Exif\0\0" + tiff + text

def jpeg(name, description=None):
    path = os.path.join(folder, name)
    if description:
        photo.save(path, quality=85, exif=exif_block(description))
    else:
        photo.save(path, quality=85)

def pdf(name, word):
    text = "".join("%02X" % ord(c) for c in word)
    content = "BT\n/F1 24 Tf\n72 700 Td\n<%s> Tj\nET\n" % text
    bodies = [
        "<<\n/Type /Catalog\n/Pages 2 0 R\n>>\n",
        "<<\n/Type /Pages\n/Kids [ 3 0 R ]\n/Count 1\n>>\n",
        "<<\n/Type /Page\n/Parent 2 0 R\n/MediaBox [ 0 0 612 792 ]\n/Contents 4 0 R\n"
        "/Resources << /Font << /F1 5 0 R >> >>\n>>\n",
        "<<\n/Length %d\n>>\nstream\n%sendstream\n" % (len(content), content),
        "<<\n/Type /Font\n/Subtype /Type1\n/BaseFont /Helvetica\n>>\n",
    ]
    out = "%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(bodies, start=1):
        offsets.append(len(out))
        out += "%d 0 obj\n%sendobj\n" % (number, body)
    xref = len(out)
    out += "xref\n0 %d\n0000000000 65535 f \n" % (len(bodies) + 1)
    out += "".join("%010d 00000 n \n" % o for o in offsets)
    out += "trailer\n<<\n/Size %d\n/Root 1 0 R\n>>\nstartxref\n%d\n%%%%EOF\n" % (len(bodies) + 1, xref)
    with open(os.path.join(folder, name), "w", encoding="latin-1") as f:
        f.write(out)

jpeg("kestrel.jpg")
jpeg("DSC_0201.JPG", "A kestrel hovering over the field")
pdf("Field notes.pdf", "kestrel")
jpeg("heron.jpg", "A heron by the water")
jpeg("DSC_0202.JPG")
pdf("Shopping.pdf", "kettle")
PY

program_scanner "$BUNDLE"
export QT_LOGGING_RULES="tessaro.alert.info=true"

on_screen bash -c '
    source "$PROGRAM_SESSION"
    bundle=$1 birds=$2 out=$3 log=$4
    start_program "$bundle" "$log" "tsrfolder:$birds" || exit 1
    if ! settle "$out.tmp.png"; then
        echo "the folder never settled" >&2
        stop_program
        exit 1
    fi
    # The easy-search field sits in the grid tool bar, a fixed way in from
    # the window'"'"'s right edge.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + WIDTH - 365)) $((Y + 43)) click 1
    sleep 0.3
    xdotool type --delay 40 kestrel
    xdotool key Return
    settled=0
    settle "$out.tmp.png" && settled=1
    mv "$out.tmp.png" "$out"
    stop_program
    if [ "$settled" != 1 ]; then
        echo "the screen never settled" >&2
        exit 1
    fi
' _ "$BUNDLE" "$birds" "$OUT" "$work/program.log"

fail_on_alert "$work/program.log"
echo "wrote $OUT"
