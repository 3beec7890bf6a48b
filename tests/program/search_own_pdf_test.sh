#!/usr/bin/env bash
# The built program under Xvfb with openbox, the virtual scanner's feeder
# loaded with a typed page, and a photograph in Pictures whose name is not
# UTF-8 (kestrel_\xFF\xFE.jpg). The user scans the page, saves it as a
# searchable PDF (Save as PDF, Settings, "Make the PDF searchable"), opens
# Browse, the folder view of Pictures, and searches the easy-search field for
# "kestrel", a word of the page: the search results must hold the PDF (found
# by its text) and the photograph (found by its name). The photograph then
# opens from the results in the picture window, and renames there. Writes test-output/search-own-pdf.png with the search results; fails
# when a step never settles, the results lack either file (read from the
# screen by tesseract), the photograph does not open or rename, or the
# program raised an alert.
#
#   search_own_pdf_test.sh <build folder> [output picture]
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=$(cd "${1:?build folder}" && pwd)
BUNDLE="$BUILD/Tessaro.app"
OUT="${2:-$BUILD/test-output/search-own-pdf.png}"

if [ ! -x "$BUNDLE/bin/Tessaro" ]; then
    echo "search_own_pdf_test.sh: no program at $BUNDLE/bin/Tessaro" >&2
    exit 1
fi

# shellcheck source=program_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/program_session.sh"
program_home
stack="$work/feeder"
pictures="$work/home/Pictures"
mkdir -p "$stack" "$(dirname "$OUT")"

/usr/bin/python3 - "$ROOT/resources/sane/pages/photo.png" "$stack" "$pictures" <<'PY'
import os, sys
from PIL import Image, ImageDraw, ImageFont

photo, stack, pictures = sys.argv[1:4]
dpi = 300
page = Image.new("RGB", (round(210 / 25.4 * dpi), round(297 / 25.4 * dpi)), (252, 252, 250))
draw = ImageDraw.Draw(page)
font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 60)
for row, line in enumerate(["Minutes of the harbour committee", "The kestrel survey starts on Monday",
                            "Bring the ledger and the copper lantern"]):
    draw.text((250, 300 + 150 * row), line, fill=(20, 20, 20), font=font)
page.save(os.path.join(stack, "1-page.png"), dpi=(dpi, dpi))
Image.open(photo).convert("RGB").crop((38, 38, 622, 422)).save(
    os.path.join(pictures.encode(), b"kestrel_\xff\xfe.jpg"), "JPEG", quality=85)
PY

program_scanner "$BUNDLE"
export TESSARO_FEEDER_STACK="$stack" OMP_THREAD_LIMIT=1
export QT_LOGGING_RULES="tessaro.alert.info=true"

# The clicks follow the screen as openbox lays it out on 1440 x 900, each
# after the screen has settled from the one before.
on_screen bash -c '
    set -u
    bundle=$1 pictures=$2 out=$3 log=$4 pages=$5
    source "$PROGRAM_SESSION"
    openbox >/dev/null 2>&1 &
    sleep 1
    start_program "$bundle" "$log" || exit 1
    fail() {
        echo "$1" >&2
        screen_picture "$out"
        stop_program
        exit 1
    }
    step() {   # x, y, what
        settle "$out.step.png" 480 || fail "the screen never settled before: $3"
        xdotool mousemove "$1" "$2" click 1
    }
    waitfor() {   # test command, what
        for _ in $(seq 480); do
            eval "$1" && return 0
            sleep 0.25
        done
        fail "never: $2"
    }
    # Words on the screen, read by the OCR engine the program uses.
    reads() {   # words
        screen_picture "$out.read.png"
        tesseract "$out.read.png" - 2>/dev/null | grep -q -- "$1"
    }
    shows() {   # words, what
        reads "$1" || fail "not on the screen: $2"
    }
    step 514 443 "Auto Scan on the main menu"
    step 396 473 "Scan"
    waitfor "[ -n \"\$(find \"$pages\" -maxdepth 1 -name \"*.jpg\" 2>/dev/null)\" ]" "a scanned page"
    step 814 464 "Finish"
    step 335 796 "open the task area"
    step 269 589 "Save"
    step 336 639 "Save as PDF"
    step 938 343 "the PDF settings"
    step 573 319 "Make the PDF searchable"
    step 828 499 "OK"
    step 752 371 "the file name field"
    # The caret blinks in the field from now on: the screen would not settle.
    # The field holds the base name of the pages: the typed name replaces it.
    xdotool key ctrl+a
    xdotool type --delay 40 Minutes
    xdotool mousemove 938 590 click 1
    waitfor "[ -s \"$pictures/Tessaro/Minutes.pdf\" ]" "the saved PDF"
    settle "$out.step.png" 480 || true
    # "Saving is complete": Close is its default button.
    xdotool key Return
    step 400 153 "Browse"
    step 304 185 "the folder view of Pictures"
    step 879 152 "the easy-search field"
    xdotool type --delay 40 kestrel
    xdotool key Return
    # The caret blinks in the field: the results are waited for by reading
    # the screen. A click on the first result (the photograph, the older)
    # then takes the caret out of the field.
    waitfor "reads \"Search results: 2\"" "two search results"
    xdotool mousemove 515 240 click 1
    settle "$out.tmp.png" 480 || fail "the search results never settled"
    mv "$out.tmp.png" "$out"
    shows "Minutes" "the saved PDF among the results"
    shows "kestrel_" "the photograph among the results"
    # The photograph opens in the picture window.
    xdotool mousemove 515 240 click --repeat 2 --delay 80 1
    waitfor "xdotool search --onlyvisible --name \"^Picture\$\" >/dev/null 2>&1" "the picture window"
    step 677 557 "Close of the picture window"
    waitfor "! xdotool search --onlyvisible --name \"^Picture\$\" >/dev/null 2>&1" "the picture window closed"
    # Back in the folder (home, then Pictures in the tree), a click on the
    # name of the picture selected opens the rename field.
    step 220 213 "the home folder'"'"'s triangle"
    step 295 227 "Pictures in the folder tree"
    step 515 218 "the photograph in the folder"
    step 523 267 "its name, to rename it"
    xdotool key ctrl+a
    xdotool type --delay 40 kestrel_renamed
    xdotool key Return
    waitfor "[ -f \"$pictures/kestrel_renamed.jpg\" ]" "the renamed photograph"
    stop_program
' _ "$BUNDLE" "$pictures" "$OUT" "$work/program.log" "$XDG_CACHE_HOME/Tessaro/Temp/SCN_MFP"

rm -f "$OUT.step.png" "$OUT.read.png"
fail_on_alert "$work/program.log"
if [ -e "$pictures/kestrel_"$'\xff\xfe'".jpg" ]; then
    echo "the photograph kept its old name" >&2
    exit 1
fi
echo "wrote $OUT"
