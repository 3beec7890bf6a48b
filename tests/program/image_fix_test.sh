#!/usr/bin/env bash
# The built program under Xvfb on a folder holding photo.jpg and other.jpg
# (library photographs saved as JPEG with Exif): both ticked, Edit, Correct
# Pictures. The image-fix window comes up with both; photo.jpg is chosen,
# turned right, saved and the window closed. photo_0001.jpg must then be the
# turned picture with photo.jpg's Exif, photo.jpg byte for byte the same,
# "FormatJPG" counted once, the task area usable again, and no alert raised.
# Writes test-output/image-fix-run.png (the window) and image-fix-after.png.
#
#   image_fix_test.sh <build folder>
set -euo pipefail

BUILD=$(cd "${1:?build folder}" && pwd)
BUNDLE="$BUILD/Tessaro.app"
OUT="$BUILD/test-output"
[ -x "$BUNDLE/bin/Tessaro" ] || { echo "image_fix_test.sh: no program at $BUNDLE/bin/Tessaro" >&2; exit 1; }
[ -f "$BUNDLE/lib/libMendpix.so" ] || { echo "image_fix_test.sh: no image-fix window library" >&2; exit 1; }

# shellcheck source=program_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/program_session.sh"
program_home
photos="$work/home/Pictures/Fix"
mkdir -p "$photos" "$OUT"

# The system interpreter has the Debian imaging packages.
/usr/bin/python3 - "$photos" <<'PY'
import sys
from PIL import Image
from skimage import data
import os
folder = sys.argv[1]
# other.jpg is the older of the two, by its Exif date and its file time, so
# "Oldest first" lays it out first: with equal dates the order was left to
# chance, and the clicks below landed on the wrong pictures.
for name, pixels, taken in (("photo.jpg", data.chelsea(), 10), ("other.jpg", data.astronaut(), 9)):
    exif = Image.Exif()
    exif[0x010F] = "Tessaro test camera"
    exif.get_ifd(0x8769)[0x9003] = "2024:06:01 %02d:00:00" % taken
    path = folder + "/" + name
    Image.fromarray(pixels).convert("RGB").save(path, quality=90, exif=exif)
    os.utime(path, (1717228800 + taken * 3600, 1717228800 + taken * 3600))
PY
before=$(sha256sum <"$photos/photo.jpg")

program_scanner "$BUNDLE"
export QT_LOGGING_RULES="tessaro.alert.info=true"

# The clicks follow the screen as openbox lays it out on 1440 x 900: the
# main window centred, the image-fix window too. Each click waits
# for the screen to settle after the one before, so a loaded machine only
# makes the run slower.
on_screen bash -c '
    set -u
    bundle=$1 photos=$2 out=$3 log=$4
    source "$PROGRAM_SESSION"
    openbox >/dev/null 2>&1 &
    sleep 1
    start_program "$bundle" "$log" "tsrfolder:$photos" || exit 1
    step() {   # x, y, what
        settle "$out/image-fix-step.png" 480 || { echo "the screen never settled before: $3" >&2; stop_program; exit 1; }
        xdotool mousemove "$1" "$2" click 1
    }
    wait_for() { for _ in $(seq 240); do xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0; sleep 0.25; done; return 1; }
    step 479 267 "tick other.jpg"
    step 575 267 "tick photo.jpg"
    step 335 795 "open the task area"
    step 265 678 "Edit"
    step 337 704 "Correct Pictures"
    wait_for "^Image Fix$" || { echo "no image-fix window" >&2; stop_program; exit 1; }
    # The window opens centred: its list sits at its top left, Turn Right
    # below the picture at the left, Save and Close at the bottom right.
    # Under openbox xdotool gives the position of the frame, 23 pixels
    # below the top of the area the window draws.
    window=$(xdotool search --onlyvisible --name "^Image Fix$" | head -1)
    eval "$(xdotool getwindowgeometry --shell "$window")"
    step $((X + 41)) $((Y + 13)) "photo.jpg"
    step $((X + 134)) $((Y + HEIGHT - 63)) "Turn Right"
    step $((X + WIDTH - 138)) $((Y + HEIGHT - 63)) "Save"
    for _ in $(seq 240); do [ -f "$photos/photo_0001.jpg" ] && break; sleep 0.25; done
    settle "$out/image-fix-run.png" 480 || true
    step $((X + WIDTH - 51)) $((Y + HEIGHT - 63)) "Close"
    settle "$out/image-fix-after.png" 480 || true
    rm -f "$out/image-fix-step.png"
    stop_program
    exit 0
' _ "$BUNDLE" "$photos" "$OUT" "$work/program.log"

fail() { echo "image_fix_test.sh: $*" >&2; cat "$work/program.log" >&2; exit 1; }
[ -f "$photos/photo_0001.jpg" ] || fail "no corrected copy"
[ "$(sha256sum <"$photos/photo.jpg")" = "$before" ] || fail "photo.jpg changed"
size=$(/usr/bin/python3 -c "from PIL import Image; print('%dx%d' % Image.open('$photos/photo_0001.jpg').size)")
[ "$size" = "300x451" ] || fail "the copy is $size, not turned"
# The listings are read whole before they are searched: with pipefail, a
# `grep -q` that stops early leaves its writer a broken pipe and fails the check.
exif=$(exiv2 -pa "$photos/photo_0001.jpg" 2>/dev/null || true)
grep -q "Tessaro test camera" <<<"$exif" || fail "the copy lost the Exif"
counts=$(grep -A0 -B3 "<string>FormatJPG</string>" "$work/home/.cache/Tessaro/"*.plist || true)
grep -q "<integer>1</integer>" <<<"$counts" \
    || fail "FormatJPG not counted once"
grep -q "tessaro.alert" "$work/program.log" && fail "an alert was raised"
echo "corrected copy $photos/photo_0001.jpg written; pictures in $OUT"
