#!/usr/bin/env bash
# The built program under Xvfb with a window manager, on a folder holding
# photo.jpg and other.jpg (made with ImageMagick): both ticked, Save, Save as
# PDF. The page editor comes up and stays on top; Save All Pages opens its
# save dialog, where the name ".bad" is refused. The refusal must come up in front of the editor and
# its dialog, as the window manager stacks them (_NET_CLIENT_LIST_STACKING,
# bottom to top), not behind them where nobody can reach it. Then it is
# dismissed with Return and the dialog cancelled.
# Writes test-output/editor-alert.png (the alert in front).
#
#   editor_alert_test.sh <build folder>
set -euo pipefail

BUILD=$(cd "${1:?build folder}" && pwd)
BUNDLE="$BUILD/Tessaro.app"
OUT="$BUILD/test-output"
[ -x "$BUNDLE/bin/Tessaro" ] || { echo "editor_alert_test.sh: no program at $BUNDLE/bin/Tessaro" >&2; exit 1; }

# shellcheck source=program_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/program_session.sh"
program_home
photos="$work/home/Pictures/Fix"
mkdir -p "$photos" "$OUT"

# Two pictures; other.jpg is the older of the two by its file time, so
# "Oldest first" lays it out first.
/usr/bin/convert -seed 7 -size 512x512 plasma:fractal "$photos/other.jpg"
/usr/bin/convert -size 300x451 gradient:orange-brown "$photos/photo.jpg"
touch -d "2024-06-01 09:00" "$photos/other.jpg"
touch -d "2024-06-01 10:00" "$photos/photo.jpg"

program_scanner "$BUNDLE"
export QT_LOGGING_RULES="tessaro.alert.info=true"

# The clicks follow the screen as openbox lays it out on 1440 x 900: the
# main window centred, the page editor at the top left with its dialog in
# its middle. Each click waits for the screen to settle after the one before.
on_screen bash -c '
    set -u
    bundle=$1 photos=$2 out=$3 log=$4 stacking=$5
    source "$PROGRAM_SESSION"
    openbox >/dev/null 2>&1 &
    sleep 1
    start_program "$bundle" "$log" "tsrfolder:$photos" || exit 1
    step() {   # x, y, what
        settle "$out/editor-alert-step.png" 480 || { echo "the screen never settled before: $3" >&2; stop_program; exit 1; }
        xdotool mousemove "$1" "$2" click 1
    }
    wait_for() { for _ in $(seq 240); do xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0; sleep 0.25; done; return 1; }
    step 479 267 "tick other.jpg"
    step 575 267 "tick photo.jpg"
    step 335 795 "open the task area"
    step 269 589 "Save"
    step 337 614 "Save as PDF"
    wait_for "^Edit PDF Pages$" || { echo "no page editor" >&2; stop_program; exit 1; }
    step 85 252 "Save All Pages"
    wait_for "^Save as PDF$" || { echo "no save dialog" >&2; stop_program; exit 1; }
    # The caret blinks in the name field from now on, so the screen never
    # settles; the field has the focus with its text selected: typed over.
    sleep 1
    xdotool type --delay 40 ".bad"
    xdotool key Return
    for _ in $(seq 240); do grep -q "alert IDS_ERROR4_MSG_11" "$log" && break; sleep 0.25; done
    settle "$out/editor-alert.png" 480 || true
    # Every managed window, bottom to top: its name and whether it is a
    # dialog of another window.
    for id in $(xprop -root _NET_CLIENT_LIST_STACKING | sed "s/.*# //; s/,//g"); do
        name=$(xprop -id "$id" WM_NAME | sed -n "s/^WM_NAME([A-Z_]*) = \"\(.*\)\"$/\1/p")
        xprop -id "$id" WM_TRANSIENT_FOR | grep -q "window id" && kind=dialog || kind=window
        printf "%s\t%s\t%s\n" "$id" "$kind" "$name"
    done >"$stacking"
    xdotool key Return
    sleep 1
    xdotool key Escape
    sleep 1
    rm -f "$out/editor-alert-step.png"
    stop_program
    exit 0
' _ "$BUNDLE" "$photos" "$OUT" "$work/program.log" "$work/stacking"

fail() { echo "editor_alert_test.sh: $*" >&2; cat "$work/program.log" >&2; exit 1; }
grep -q "alert IDS_ERROR4_MSG_11" "$work/program.log" || fail "the name was not refused"
[ -s "$work/stacking" ] || fail "no stacking order was read"
echo "stacking, bottom to top:"
cat "$work/stacking"
editor=$(grep -n $'\tEdit PDF Pages$' "$work/stacking" | cut -d: -f1)
dialog=$(grep -n $'\tSave as PDF$' "$work/stacking" | cut -d: -f1)
[ -n "$editor" ] && [ -n "$dialog" ] || fail "the editor or its dialog is not on the screen"
top=$(tail -1 "$work/stacking")
# The alert is the dialog on top of everything, above the editor and above
# the save dialog it belongs to.
[ "$(cut -f2 <<<"$top")" = dialog ] || fail "the window on top is no dialog: $top"
[ "$(cut -f3 <<<"$top")" != "Edit PDF Pages" ] && [ "$(cut -f3 <<<"$top")" != "Save as PDF" ] \
    || fail "the alert is behind: on top is $top"
[ "$(wc -l <"$work/stacking")" -gt "$dialog" ] || fail "the alert is not above the save dialog"
echo "the refusal came up in front of the page editor; picture in $OUT/editor-alert.png"
