#!/usr/bin/env bash
# The registrar and the opener as an installer and a desktop menu use them.
# Both application folders are copied to "Programs/Tessaro Utilities/" (a
# path with a space), the copy's Setting.plist pointed at the copied
# Tessaro.app, and the copied registrar run: the launcher list names the copy.
# Then, under Xvfb with a window manager and a bus of its own, the opener is
# started from a desktop entry through `gio launch`: it ends, Tessaro's window
# comes up (test-output/opener-started.png); a second start leaves the one
# Tessaro, still owning its bus name, with its window in front. The test ends
# Tessaro by the pid that owns the name and expects a clean exit. Before
# that, an opener whose application is missing must end with status 1.
#
#   opener_test.sh <build folder> [output picture]
set -euo pipefail

BUILD=$(cd "${1:?build folder}" && pwd)
OUT="${2:-$BUILD/test-output/opener-started.png}"
for program in Tessaro.app/bin/Tessaro Tessaro.app/bin/TSRLauncherRegistrar TSROpener.app/bin/TSROpener; do
    if [ ! -x "$BUILD/$program" ]; then
        echo "opener_test.sh: no program at $BUILD/$program" >&2
        exit 1
    fi
done

# shellcheck source=program_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/program_session.sh"
program_home
place="$work/Programs/Tessaro Utilities"
mkdir -p "$place" "$(dirname "$OUT")"
cp -a "$BUILD/Tessaro.app" "$BUILD/TSROpener.app" "$place/"
place=$(cd "$place" && pwd -P)

/usr/bin/python3 - "$place" <<'PY'
import plistlib, sys
place = sys.argv[1]
setting = place + "/TSROpener.app/share/TSROpener/Setting.plist"
with open(setting, "rb") as f:
    root = plistlib.load(f)
root["Path"] = place + "/Tessaro"
with open(setting, "wb") as f:
    plistlib.dump(root, f)
PY

program_scanner "$place/Tessaro.app"

# An opener whose application is not there says so by its exit status.
mkdir -p "$work/broken"
cp -a "$BUILD/TSROpener.app" "$work/broken/"
/usr/bin/python3 - "$work/broken" <<'PY'
import plistlib, sys
setting = sys.argv[1] + "/TSROpener.app/share/TSROpener/Setting.plist"
with open(setting, "rb") as f:
    root = plistlib.load(f)
root["Path"] = sys.argv[1] + "/Tessaro"
with open(setting, "wb") as f:
    plistlib.dump(root, f)
PY
status=0
QT_QPA_PLATFORM=offscreen "$work/broken/TSROpener.app/bin/TSROpener" 2>/dev/null || status=$?
[ "$status" = 1 ] || { echo "an opener that opened nothing ended with status $status, not 1" >&2; exit 1; }

# The installer's step.
"$place/Tessaro.app/bin/TSRLauncherRegistrar"
list="$XDG_DATA_HOME/Tessaro/Brevant path.plist"
/usr/bin/python3 - "$list" "$place/Tessaro.app" <<'PY'
import os, plistlib, stat, sys
path, app = sys.argv[1], sys.argv[2]
with open(path, "rb") as f:
    entry = plistlib.load(f)["Applications"]["Tessaro_4_0"]
want = {"AppPath": app, "Version": "4.0.9", "AppName": "Tessaro"}
if entry != want:
    sys.exit("launcher list entry %r, expected %r" % (entry, want))
mode = stat.S_IMODE(os.stat(path).st_mode)
if mode != 0o664:
    sys.exit("launcher list mode %o, expected 664" % mode)
PY

# The desktop menu's entry for the opener, its path quoted for the space.
mkdir -p "$XDG_DATA_HOME/applications"
entry="$XDG_DATA_HOME/applications/tessaro-opener-test.desktop"
printf '[Desktop Entry]\nType=Application\nName=Tessaro Opener\nExec="%s"\n' \
    "$place/TSROpener.app/bin/TSROpener" >"$entry"

on_screen bash -c '
    set -u
    entry=$1 place=$2 out=$3 log=$4
    openbox >/dev/null 2>&1 &
    wm=$!
    fail() { echo "$*" >&2; kill "$wm" 2>/dev/null; exit 1; }
    owner() {
        dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus / \
            org.freedesktop.DBus.GetConnectionUnixProcessID string:org.tessaro.Tessaro4 2>/dev/null | awk "{print \$2}"
    }
    # Each wait only guards against a hang; nothing passes by waiting.
    waitFor() {   # seconds, test...
        local tries=$(( $1 * 4 ))
        shift
        for _ in $(seq "$tries"); do
            "$@" && return 0
            sleep 0.25
        done
        return 1
    }
    noOpener() { ! pgrep -f "$place/TSROpener.app/bin/TSROpener" >/dev/null; }
    tessaroCount() { pgrep -f -x "$place/Tessaro.app/bin/Tessaro" | wc -l; }
    hasOwner() { [ -n "$(owner)" ]; }
    windowShown() { xdotool search --onlyvisible --pid "$1" >/dev/null 2>&1; }
    inFront() { [ "$(xdotool getactivewindow getwindowpid 2>/dev/null)" = "$1" ]; }
    inFrontNot() { ! inFront "$1"; }
    # Counted at each try: the second Tessaro may still be ending.
    oneTessaro() { [ "$(tessaroCount)" -eq 1 ]; }

    gio launch "$entry" 2>>"$log" || fail "gio could not launch the opener"
    waitFor 120 hasOwner || fail "Tessaro never took its bus name"
    pid=$(owner)
    waitFor 120 windowShown "$pid" || fail "no window of Tessaro came up"
    waitFor 60 noOpener || fail "the opener is still running"
    sleep 1
    source "$PROGRAM_SESSION"
    screen_picture "$out"

    # Minimised, the window must come back to the front by the second start.
    for window in $(xdotool search --onlyvisible --pid "$pid"); do
        xdotool windowminimize "$window"
    done
    waitFor 30 inFrontNot "$pid" || fail "the window did not leave the front"
    gio launch "$entry" 2>>"$log" || fail "gio could not launch the opener again"
    waitFor 60 noOpener || fail "the second opener is still running"
    # The second Tessaro hands its words to the first and ends.
    waitFor 60 oneTessaro || fail "$(tessaroCount) Tessaro processes after the second start"
    [ "$(owner)" = "$pid" ] || fail "the bus name changed owner"
    waitFor 60 inFront "$pid" || fail "Tessaro is not in front after the second start"

    kill -TERM "$pid"
    waitFor 120 test ! -e "/proc/$pid" || fail "Tessaro did not end"
    kill "$wm" 2>/dev/null
    exit 0
' _ "$entry" "$place" "$OUT" "$work/program.log" || { cat "$work/program.log" >&2; exit 1; }
echo "wrote $OUT"
