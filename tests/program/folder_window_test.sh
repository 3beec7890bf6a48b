#!/usr/bin/env bash
# The built program, started under Xvfb with tsrfolder:<folder> on a folder of
# photographs as a camera leaves them (12-megapixel JPEGs with Exif shooting
# dates, made from the virtual scanner's photograph) beside a PNG, a TIFF and
# a PDF, shows the folder's pictures. Writes test-output/disk-panel.png once
# the screen has settled, and fails when the window never comes, the screen
# never settles or the program raised an alert.
#
#   folder_window_test.sh <build folder> [output picture]
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=$(cd "${1:?build folder}" && pwd)
BUNDLE="$BUILD/Tessaro.app"
OUT="${2:-$BUILD/test-output/disk-panel.png}"

if [ ! -x "$BUNDLE/bin/Tessaro" ]; then
    echo "folder_window_test.sh: no program at $BUNDLE/bin/Tessaro" >&2
    exit 1
fi

# shellcheck source=program_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/program_session.sh"
program_home
# The photographs lie under the home folder, as a push scan's do: the folder
# tree never shows the system's temporary folder, so there it stops at "/".
photos="$work/home/Pictures/Scans"
mkdir -p "$photos" "$(dirname "$OUT")"

# The system interpreter, which has the Debian imaging package.
/usr/bin/python3 - "$ROOT/resources/sane/pages/photo.png" "$photos" <<'PY'
import os, sys, time
from PIL import Image

source, folder = sys.argv[1], sys.argv[2]
photo = Image.open(source).convert("RGB")
# The picture on the page: four shots of different days and framings, 4,000 x 3,000 as a camera
# writes them; the file dates say nothing, only Exif knows the day.
crops = [(38, 38, 550, 422), (110, 38, 622, 422), (38, 150, 326, 366), (140, 70, 300, 190)]
for day, crop in enumerate(crops, start=1):
    shot = photo.crop(crop).resize((4000, 3000), Image.LANCZOS)
    exif = Image.Exif()
    exif[0x010F] = "Tessaro test camera"
    exif.get_ifd(0x8769)[0x9003] = "2024:06:%02d 10:%02d:00" % (day, day)
    path = os.path.join(folder, "DSC_%04d.JPG" % (100 + day))
    shot.save(path, quality=88, exif=exif)
    os.utime(path, (time.time(), time.time()))
small = photo.crop((38, 38, 622, 422))
small.save(os.path.join(folder, "Poster.png"))
small.transpose(Image.FLIP_LEFT_RIGHT).save(os.path.join(folder, "Scan.tif"), compression="tiff_lzw")
small.save(os.path.join(folder, "Flyer.pdf"), resolution=72)
PY

program_scanner "$BUNDLE"
export QT_LOGGING_RULES="tessaro.alert.info=true"

# Inside the virtual display: start, wait for a visible window, then take
# pictures of the screen until they stay the same for two seconds (the listing and
# the thumbnails have arrived), keep the last one and end the program.
on_screen bash -c '
    bundle=$1 photos=$2 out=$3 log=$4
    "$bundle/bin/Tessaro" "tsrfolder:$photos" 2>"$log" &
    pid=$!
    shown=0
    for _ in $(seq 240); do
        if xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then
            shown=1
            break
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.25
    done
    if [ "$shown" != 1 ]; then
        echo "no window of the program came up" >&2
        kill "$pid" 2>/dev/null || true
        exit 1
    fi
    source "$PROGRAM_SESSION"
    settled=1
    settle "$out.tmp.png" || settled=0
    mv "$out.tmp.png" "$out"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if [ "$settled" != 1 ]; then
        echo "the screen never settled" >&2
        exit 1
    fi
' _ "$BUNDLE" "$photos" "$OUT" "$work/program.log"

if grep -q "tessaro.alert" "$work/program.log"; then
    echo "the program raised an alert:" >&2
    cat "$work/program.log" >&2
    exit 1
fi
echo "wrote $OUT"
