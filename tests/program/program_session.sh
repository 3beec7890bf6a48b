# Sourced by the program tests: what each of them sets up before it starts
# the built program.
#
#   program_home             $work, a temporary folder removed when the test
#                            ends, holding home/Pictures and a private runtime
#                            folder; HOME and the XDG folders point inside it
#                            and no platform plug-in is forced, so Qt uses the
#                            virtual screen.
#   program_scanner BUNDLE   the virtual scanner of the application folder
#                            BUNDLE, never the system's SANE configuration.
#   on_screen COMMAND...     COMMAND on a virtual 1440 x 900 screen with a
#                            session bus of its own (PROGRAM_DISPLAY=:N for
#                            a given display number).
#   fail_on_alert LOG        fails, showing LOG, when the program logged an
#                            alert (tessaro.alert.info must be on).
#
# On the virtual screen, after `source "$PROGRAM_SESSION"`:
#   start_program BUNDLE LOG ARG...
#                            starts BUNDLE's program with ARG..., its errors
#                            into LOG, and waits for its first visible window:
#                            sets pid and window, or fails (program stopped).
#   settle PICTURE [TRIES]   looks at the screen a quarter second apart
#                            until it stays the same for two seconds, then
#                            pictures it into PICTURE; fails after TRIES
#                            looks (240), with the last screen in PICTURE.
#   screen_picture PICTURE   the screen as it is now into PICTURE (PNG).
#   stop_program             ends the program started above.

PROGRAM_SESSION=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/program_session.sh
export PROGRAM_SESSION

program_home() {
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/home/Pictures" "$work/runtime"
    chmod 700 "$work/runtime"
    export HOME="$work/home"
    export XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
    export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime"
    export XDG_PICTURES_DIR="$work/home/Pictures"
    unset QT_QPA_PLATFORM
}

program_scanner() {
    export SANE_CONFIG_DIR="$1/share/Tessaro/sane"
    export LD_LIBRARY_PATH="$1/lib/sane${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
}

# Xvfb keeps its screen in a file (XWD) in the folder -fbdir names, so a look
# at the screen is a checksum of that file: taking a picture with ImageMagick
# for every look took a second and more on a loaded machine.
# Xvfb picks its own free display number (-displayfd) and says which: a
# display picked by looking for a free one first, as xvfb-run -a does, can be
# taken by another run in between, and the program then shows its windows on
# that run's screen. PROGRAM_DISPLAY=:N puts the screen on that number instead.
on_screen() {
    local frames status=0 display xvfb
    frames=$(mktemp -d)
    if [ -z "${PROGRAM_DISPLAY:-}" ]; then
        Xvfb -displayfd 3 -screen 0 1440x900x24 -fbdir "$frames" -nolisten tcp 3>"$frames/display" >/dev/null 2>&1 &
    else
        Xvfb "$PROGRAM_DISPLAY" -screen 0 1440x900x24 -fbdir "$frames" -nolisten tcp >/dev/null 2>&1 &
    fi
    xvfb=$!
    for _ in $(seq 120); do [ -e "$frames/Xvfb_screen0" ] && break; sleep 0.25; done
    display=${PROGRAM_DISPLAY:-}
    if [ -z "$display" ]; then
        for _ in $(seq 120); do grep -q . "$frames/display" 2>/dev/null && break; sleep 0.25; done
        display=:$(head -n 1 "$frames/display" 2>/dev/null)
    fi
    if [ "$display" = : ] || ! kill -0 "$xvfb" 2>/dev/null; then
        echo "on_screen: Xvfb did not start" >&2
        status=1
    else
        DISPLAY=$display SCREEN_FRAMES="$frames/Xvfb_screen0" dbus-run-session -- "$@" || status=$?
    fi
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null || true
    rm -rf "$frames"
    return "$status"
}

fail_on_alert() {
    if grep -q "tessaro.alert" "$1"; then
        echo "the program raised an alert:" >&2
        cat "$1" >&2
        return 1
    fi
}

start_program() {
    local bundle=$1 log=$2
    shift 2
    "$bundle/bin/Tessaro" "$@" 2>"$log" &
    pid=$!
    window=""
    for _ in $(seq 240); do
        window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -1 || true)
        [ -n "$window" ] && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.25
    done
    echo "no window of the program came up" >&2
    stop_program
    return 1
}

screen_picture() {
    convert "xwd:$SCREEN_FRAMES" "png:$1"
}

settle() {
    local previous="" same=0 sum
    for _ in $(seq "${2:-240}"); do
        sleep 0.25
        sum=$(md5sum <"$SCREEN_FRAMES")
        if [ "$sum" = "$previous" ]; then
            same=$((same + 1))
        else
            same=0
            previous=$sum
        fi
        if [ "$same" -ge 8 ]; then
            screen_picture "$1"
            return 0
        fi
    done
    screen_picture "$1"
    return 1
}

stop_program() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# A new home whose folder windows open sorted by category.
sort_folders_by_category() {   # config folder
    mkdir -p "$1/Tessaro"
    cat >"$1/Tessaro/Preferences.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>sortKind_Folder</key>
	<integer>4</integer>
</dict>
</plist>
PLIST
}

# In a folder window sorted by category whose pictures are all unfiled, the
# unclassified bar is the grid's first row and Classify sits at its right
# end: presses it, accepts the start notice and, once the run is over, the
# end notice. NOTICES-start.png and NOTICES-end.png are the screen with each
# notice up. With LOG, waits for the run's count there first: large pages take
# a while and the progress sheet may stand still long enough to look settled.
# Fails when the screen (BEFORE, a picture of it) shows no Classify button.
classify_folder() {   # before notices [log]
    local button
    button=$(/usr/bin/python3 - "$1" <<"PY"
import sys
from PIL import Image
# The button's outline colour, 120 wide and 20 high: the first row that
# holds such a run marks its top edge.
image = Image.open(sys.argv[1]).convert("RGB")
w, h = image.size
px = image.load()
edge = (150, 156, 170)
def near(c):
    return all(abs(a - b) <= 6 for a, b in zip(c, edge))
for y in range(h):
    run = 0
    for x in range(w):
        run = run + 1 if near(px[x, y]) else 0
        if run >= 100:
            print(x - run // 2, y + 10)
            sys.exit(0)
sys.exit(1)
PY
) || { echo "no Classify button on the screen" >&2; return 1; }
    # shellcheck disable=SC2086
    xdotool mousemove $button click 1
    # The start notice, a sheet on the browser window: OK is its default button.
    settle "$2-start.png" 480 || true
    xdotool key Return
    if [ -n "${3:-}" ]; then
        for _ in $(seq 1200); do
            grep -q "classified [0-9]* of [0-9]* pictures" "$3" && break
            sleep 0.5
        done
    fi
    settle "$2-end.png" 480 || true
    xdotool key Return
}
