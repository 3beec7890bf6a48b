#!/usr/bin/env bash
# The built program under Xvfb with the virtual scanner's feeder loaded with
# three page pictures: a typed A4 text page, a 55 x 91 mm business card and a
# photograph of a person. From the main menu the user picks Auto Scan (the
# sheet type the content decides), scans, finishes, saves the three pages to
# Pictures/Tessaro as Filed, opens Browse and sorts by category. Writes
# test-output/scene-detection.png with the grouped view; the index store the
# program writes must hold each saved page under the category scene detection
# gave it. Fails when the window never comes, a step never settles, a page
# is missing, the program raised an alert or a page is filed elsewhere.
# Auto Scan leaves the size to the scanner, which finds each sheet's size in
# the feeder: the card and the text page arrive at the size their files
# record.
#
#   scan_filing_test.sh <build folder> [output picture]
set -euo pipefail

BUILD=$(cd "${1:?build folder}" && pwd)
BUNDLE="$BUILD/Tessaro.app"
OUT="${2:-$BUILD/test-output/scene-detection.png}"
PHOTOS=/usr/lib/python3/dist-packages/skimage/data

if [ ! -x "$BUNDLE/bin/Tessaro" ]; then
    echo "scan_filing_test.sh: no program at $BUNDLE/bin/Tessaro" >&2
    exit 1
fi

# shellcheck source=program_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/program_session.sh"
program_home
stack="$work/feeder"
saved="$work/home/Pictures/Tessaro"
mkdir -p "$stack" "$(dirname "$OUT")"

# The feeder hands the pictures out in name order.
/usr/bin/python3 - "$PHOTOS" "$stack" <<'PY'
import os, sys
from PIL import Image, ImageDraw, ImageFont

photos, stack = sys.argv[1], sys.argv[2]
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
WORDS = ("harbour meadow ledger archive quarter office street northgate consulting timber "
         "river lantern copper orchard season window garden letter account morning").split()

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
    image.save(os.path.join(stack, name), dpi=(dpi, dpi))

page("1-letter.png", 210, 297, 300, "Quarterly ledger", 200, 36)
page("2-card.png", 55, 91, 300, "Lindqvist", 12, 30)
Image.open(os.path.join(photos, "astronaut.png")).convert("RGB").save(os.path.join(stack, "3-astronaut.png"))
PY

program_scanner "$BUNDLE"
export TESSARO_FEEDER_STACK="$stack"
export QT_LOGGING_RULES="tessaro.alert.info=true"

# The clicks follow the screen as openbox lays it out on 1440 x 900: each
# window centred. Each click waits for the screen to settle after the one
# before, so a loaded machine only makes the run slower.
on_screen bash -c '
    set -u
    bundle=$1 saved=$2 out=$3 log=$4 pages=$5
    source "$PROGRAM_SESSION"
    openbox >/dev/null 2>&1 &
    sleep 1
    start_program "$bundle" "$log" || exit 1
    step() {   # x, y, what
        settle "$out.step.png" 480 || { echo "the screen never settled before: $3" >&2; stop_program; exit 1; }
        xdotool mousemove "$1" "$2" click 1
    }
    files() {   # folder, count, what: waits until the folder holds count JPEG files
        for _ in $(seq 480); do
            [ "$(find "$1" -maxdepth 1 -name "*.jpg" 2>/dev/null | wc -l)" -ge "$2" ] && return 0
            sleep 0.25
        done
        echo "never $2 files: $3" >&2
        cp "$out.step.png" "$out" 2>/dev/null || true
        stop_program
        exit 1
    }
    step 514 443 "Auto Scan on the main menu"
    step 396 473 "Scan"
    files "$pages" 3 "scanned pages"
    # The question whether more pages follow.
    step 814 464 "Finish"
    step 335 796 "open the task area"
    step 269 589 "Save"
    step 337 614 "Save to the Computer"
    step 756 425 "the file name field"
    # The caret blinks in the field from now on: the screen would never
    # settle, and the typed keys come first anyway.
    # The field holds the base name of the pages: the typed name replaces it.
    xdotool key ctrl+a
    xdotool type --delay 40 Filed
    xdotool mousemove 872 507 click 1
    files "$saved" 3 "saved pages"
    # "Saving is complete": Close is its default button.
    settle "$out.step.png" 480 || true
    xdotool key Return
    step 400 153 "Browse"
    step 1029 152 "the sort pop-up"
    step 1020 132 "By category"
    settled=0
    settle "$out.tmp.png" 480 && settled=1
    mv "$out.tmp.png" "$out"
    rm -f "$out.step.png"
    # The saved pages are written to the store a second after their filing;
    # the store keeps its pictures as encoded data.
    for _ in $(seq 120); do
        /usr/bin/python3 - "$XDG_CONFIG_HOME/Tessaro/org.tessaro.Tessaro.index.plist" "$saved" <<"PY" && break
import plistlib, sys
try:
    with open(sys.argv[1], "rb") as f:
        pictures = plistlib.loads(f.read().rstrip(b"\0"))["IDXImage"].decode("utf-8", "replace")
except (OSError, KeyError, ValueError):
    sys.exit(1)
sys.exit(0 if pictures.count(sys.argv[2] + "/Filed") == 3 else 1)
PY
        sleep 0.25
    done
    stop_program
    if [ "$settled" != 1 ]; then
        echo "the category view never settled" >&2
        exit 1
    fi
' _ "$BUNDLE" "$saved" "$OUT" "$work/program.log" "$XDG_CACHE_HOME/Tessaro/Temp/SCN_MFP"

fail_on_alert "$work/program.log"
# The store keeps one "category,attribute,path" line per filed picture; a
# category is written major/minor (2030000 as 2/3).
/usr/bin/python3 - "$XDG_CONFIG_HOME/Tessaro/org.tessaro.Tessaro.index.plist" "$saved" <<'PY'
import plistlib, sys
store, folder = sys.argv[1], sys.argv[2]
try:
    # The store's writer ends the file with a NUL byte, which plistlib refuses.
    with open(store, "rb") as f:
        lines = plistlib.loads(f.read().rstrip(b"\0"))["IDXImage"].rstrip(b"\0").decode("utf-8").splitlines()[1:]
except (OSError, KeyError, ValueError) as error:
    sys.exit("the index store cannot be read: %s" % error)
filed = {}
for line in lines:
    code, _, path = line.split(",", 2)
    filed[path] = code
expected = (
    ("Filed.jpg", "text page", 2030000),
    ("Filed_0001.jpg", "business card", 2010000),
    ("Filed_0002.jpg", "photo with a face", 1010000),
)
wrong = []
for name, what, code in expected:
    stored = filed.get(folder + "/" + name)
    want = "%d/%d" % (code // 1000000, code // 10000 % 100)
    print("%-15s %-18s %s (expected %s)" % (name, what, stored, want))
    if stored != want:
        wrong.append(name)
if wrong:
    sys.exit("filed under another category: " + ", ".join(wrong))
PY
echo "wrote $OUT"
