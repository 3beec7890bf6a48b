#!/usr/bin/env bash
# The built program under Xvfb, started with tsrfolder:<folder> on a folder
# of photographs with and without people, a typed text page and a business
# card, none of them filed yet, the folder sorted by category. The user
# presses Classify on the unclassified bar, accepts the start notice and,
# once the run is over, the end notice. The category view must then show the
# pictures under their categories and the index store must hold the filings.
# Writes test-output/classify-run.png once the screen has settled, and
# classify-run-notice-start.png and -end.png with each notice up; fails when
# the window never comes, the screen never settles, the program raised an
# alert or the store lacks a filing.
#
#   classify_run_test.sh <build folder> [output picture]
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=$(cd "${1:?build folder}" && pwd)
BUNDLE="$BUILD/Tessaro.app"
OUT="${2:-$BUILD/test-output/classify-run.png}"
PHOTOS=/usr/lib/python3/dist-packages/skimage/data

if [ ! -x "$BUNDLE/bin/Tessaro" ]; then
    echo "classify_run_test.sh: no program at $BUNDLE/bin/Tessaro" >&2
    exit 1
fi

# shellcheck source=program_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/program_session.sh"
program_home
folder="$work/home/Pictures/Mixed"
config="$XDG_CONFIG_HOME"
mkdir -p "$folder" "$config/Tessaro" "$(dirname "$OUT")"

/usr/bin/python3 - "$PHOTOS" "$folder" <<'PY'
import os, sys
from PIL import Image, ImageDraw, ImageFont

photos, folder = sys.argv[1], sys.argv[2]
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
WORDS = ("harbour meadow ledger archive quarter office street northgate consulting timber "
         "river lantern copper orchard season window garden letter account morning").split()

def photo(source, name):
    Image.open(os.path.join(photos, source)).convert("RGB").save(os.path.join(folder, name), quality=90)

def page(name, width_mm, height_mm, dpi, title, lines, size):
    w, h = round(width_mm / 25.4 * dpi), round(height_mm / 25.4 * dpi)
    image = Image.new("RGB", (w, h), (250, 249, 244))
    draw = ImageDraw.Draw(image)
    unit = dpi // 10
    draw.text((unit * 2, unit * 2), title, fill=(20, 30, 60), font=ImageFont.truetype(BOLD, size * 2))
    font = ImageFont.truetype(FONT, size)
    y = unit * 2 + size * 4
    for line in range(lines):
        if y + size * 2 > h - unit * 2:
            break
        words = [WORDS[(line * 7 + k * 3) % len(WORDS)] for k in range(4 + line % 9)]
        draw.text((unit * 2, y), " ".join(words), fill=(30, 30, 30), font=font)
        y += size * 3 // 2
    image.save(os.path.join(folder, name), quality=92, dpi=(dpi, dpi))

photo("astronaut.png", "astronaut.jpg")
photo("camera.png", "cameraman.jpg")
photo("chelsea.png", "cat.jpg")
photo("coffee.png", "coffee.jpg")
page("letter.jpg", 210, 297, 300, "Quarterly ledger", 200, 36)
page("card.jpg", 55, 91, 300, "Lindqvist", 12, 30)
PY

# The folder opens sorted by category.
sort_folders_by_category "$config"

program_scanner "$BUNDLE"
export QT_LOGGING_RULES="tessaro.alert.info=true;tessaro.search.filing.info=true"

on_screen bash -c '
    source "$PROGRAM_SESSION"
    bundle=$1 folder=$2 out=$3 log=$4 notices=$5
    start_program "$bundle" "$log" "tsrfolder:$folder" || exit 1
    if ! settle "$out.before.png" 480; then
        echo "the folder never settled" >&2
        stop_program
        exit 1
    fi
    classify_folder "$out.before.png" "$notices" \
        || { cp "$out.before.png" "$out"; stop_program; exit 1; }
    settled=0
    settle "$out.tmp.png" 480 && settled=1
    mv "$out.tmp.png" "$out"
    rm -f "$out.before.png"
    # The filings are written a second after the last one.
    sleep 2
    stop_program
    if [ "$settled" != 1 ]; then
        echo "the screen never settled" >&2
        exit 1
    fi
' _ "$BUNDLE" "$folder" "$OUT" "$work/program.log" "${OUT%.png}-notice"

fail_on_alert "$work/program.log"
grep "tessaro.search.filing" "$work/program.log" || true
PYTHONPATH="$(dirname "${BASH_SOURCE[0]}")" /usr/bin/python3 - \
    "$config/Tessaro/org.tessaro.Tessaro.index.plist" "$folder" <<'PY'
import sys
from index_store import filings
store, folder = sys.argv[1], sys.argv[2]
try:
    filed = filings(store)
except (OSError, KeyError, ValueError) as error:
    sys.exit("the index store cannot be read: %s" % error)
for name in ("astronaut.jpg", "cameraman.jpg", "cat.jpg", "coffee.jpg", "letter.jpg", "card.jpg"):
    path = folder + "/" + name
    if path not in filed:
        sys.exit("the index store does not hold " + name)
    print("%-14s %s" % (name, filed[path]))
PY
echo "wrote $OUT"
