# Sourced by the quit test and tools/quit_cycles.sh: the jobs a user runs
# before quitting, clicked on the virtual screen as openbox lays the windows
# out on 1440 x 900, and the user's own quit. Needs program_session.sh.
#
#   quit_jobs_prepare FOLDER   a feeder stack of one sheet (two sides) and a
#                              folder of two photographs under FOLDER; exports
#                              what the jobs read (run inside on_screen)
#   QUIT_JOBS                  the job names: scan save pdf editor imagefix search
#   run_job JOB BUNDLE LOG     starts BUNDLE's program, runs JOB, quits as the
#                              user does and waits for the end. Sets
#                              job_status (the exit status, 255 when it never
#                              ended) and job_pid; returns 1, with the reason
#                              on stderr, when a step never came.
#   sanitizer_report LOG       true when LOG holds a sanitizer's report.
#
# Each click waits for the screen to settle after the one before, and each
# job waits for what it makes (pages, files, windows): a loaded machine, or a
# sanitizer build, only makes the run slower.

QUIT_JOBS="scan save pdf editor imagefix search"

quit_jobs_prepare() {
    local folder=$1
    export QUIT_JOBS_STACK="$folder/feeder" QUIT_JOBS_PHOTOS="$folder/photos"
    export QUIT_JOBS_PAGES="$XDG_CACHE_HOME/Tessaro/Temp/SCN_MFP" QUIT_JOBS_SAVED="$HOME/Pictures/Tessaro"
    export TESSARO_FEEDER_STACK="$QUIT_JOBS_STACK"
    mkdir -p "$QUIT_JOBS_STACK" "$QUIT_JOBS_PHOTOS"
    local pages
    pages="$(dirname "$PROGRAM_SESSION")/../../resources/sane/pages/feeder"
    cp "$pages/page-1.png" "$pages/page-2.png" "$QUIT_JOBS_STACK/"
    # other.jpg is the older, so "Oldest first" lays it out first.
    /usr/bin/python3 - "$QUIT_JOBS_PHOTOS" <<'PY'
import os, sys
from PIL import Image
from skimage import data
folder = sys.argv[1]
for name, pixels, hour in (("photo.jpg", data.chelsea(), 10), ("other.jpg", data.astronaut(), 9)):
    path = os.path.join(folder, name)
    Image.fromarray(pixels).convert("RGB").save(path, quality=90)
    os.utime(path, (1717228800 + hour * 3600, 1717228800 + hour * 3600))
PY
}

sanitizer_report() {
    grep -qE "ERROR: (Address|Leak|Thread)Sanitizer|runtime error:|Sanitizer:DEADLYSIGNAL" "$1"
}

# ---- steps ------------------------------------------------------------------

job_fail() {
    echo "$job_name: $*" >&2
    return 1
}

# Clicks once the screen has settled.
job_click() {   # x, y, what
    settle "$job_shot" 480 || { job_fail "the screen never settled before: $3"; return 1; }
    xdotool mousemove "$1" "$2" click 1
}

job_wait() {   # what, command...: waits until the command succeeds
    local what=$1
    shift
    for _ in $(seq 480); do
        "$@" && return 0
        kill -0 "$job_pid" 2>/dev/null || { job_fail "the program ended while waiting for $what"; return 1; }
        sleep 0.25
    done
    job_fail "never $what"
}

files_at_least() {   # folder, count, pattern
    [ "$(find "$1" -maxdepth 1 -name "$3" 2>/dev/null | wc -l)" -ge "$2" ]
}

# The program's visible windows whose title matches (a regular expression),
# one a line. The title is the one the window manager shows (_NET_WM_NAME):
# xdotool's --name looks only at WM_NAME, which Qt leaves empty on some
# dialogs.
job_windows_titled() {   # title
    local window
    for window in $(xdotool search --all --onlyvisible --pid "$job_pid" 2>/dev/null); do
        [[ "$(xdotool getwindowname "$window" 2>/dev/null)" =~ $1 ]] && echo "$window"
    done
    return 0
}

job_window_up() {   # title (a regular expression)
    [ -n "$(job_windows_titled "$1")" ]
}

# The scan's progress is gone and a second window titled Tessaro (beside
# the document scan view's) is up.
job_more_pages_asked() {
    ! job_window_up "^Scanning$" && [ "$(job_windows_titled "^Tessaro$" | wc -l)" -ge 2 ]
}

job_window_active() {   # title (a regular expression)
    [[ "$(xdotool getactivewindow getwindowname 2>/dev/null)" =~ $1 ]]
}

job_window_gone() {
    ! job_window_up "$1"
}

# ---- jobs -------------------------------------------------------------------

# The feeder's sheet, both sides, in the document scan view.
job_scan() {
    local before
    before=$(find "$QUIT_JOBS_PAGES" -maxdepth 1 -name "*.jpg" 2>/dev/null | wc -l)
    job_click 789 443 "Feeder on the main menu" || return 1
    job_click 396 473 "Scan" || return 1
    job_wait "two scanned pages" files_at_least "$QUIT_JOBS_PAGES" $((before + 2)) "*.jpg" || return 1
    # The question whether more pages follow: on a loaded machine the screen
    # can settle before it comes.
    job_wait "the question whether more pages follow" job_more_pages_asked || return 1
    job_click 814 464 "Finish"
}

job_save() {
    local before
    before=$(find "$QUIT_JOBS_SAVED" -maxdepth 1 -name "Quit*.jpg" 2>/dev/null | wc -l)
    job_scan || return 1
    job_click 335 796 "open the task area" || return 1
    job_click 269 589 "Save" || return 1
    job_click 337 614 "Save to the Computer" || return 1
    job_click 756 425 "the file name field" || return 1
    # The caret blinks in the field from now on: the typed keys come first.
    # The field offers a name already: the typed one replaces it.
    xdotool key ctrl+a
    xdotool type --delay 40 Quit
    xdotool mousemove 872 507 click 1
    job_wait "the saved pages" files_at_least "$QUIT_JOBS_SAVED" $((before + 2)) "Quit*.jpg" || return 1
    # "Saving is complete": Close is its default button.
    settle "$job_shot" 480 || true
    xdotool key Return
}

job_pdf() {
    local before
    before=$(find "$QUIT_JOBS_SAVED" -maxdepth 1 -name "Quit*.pdf" 2>/dev/null | wc -l)
    job_scan || return 1
    job_click 335 796 "open the task area" || return 1
    job_click 269 589 "Save" || return 1
    job_click 337 639 "Save as PDF" || return 1
    # The caret blinks in its name field: the screen never settles again.
    job_wait "the Save as PDF dialog" job_window_active "^Save as PDF$" || return 1
    xdotool mousemove 750 371 click 1
    xdotool key ctrl+a
    xdotool type --delay 40 Quit
    xdotool mousemove 939 590 click 1
    job_wait "the PDF" files_at_least "$QUIT_JOBS_SAVED" $((before + 1)) "Quit*.pdf" || return 1
    settle "$job_shot" 480 || true
    xdotool key Return
}

# Both photographs of the folder ticked, the task area open.
job_tick_photos() {
    job_click 479 267 "tick other.jpg" || return 1
    job_click 575 267 "tick photo.jpg" || return 1
    job_click 335 795 "open the task area"
}

# Save as PDF on the computer's pictures is the page editor.
job_editor() {
    local before
    before=$(find "$QUIT_JOBS_PHOTOS" -maxdepth 1 -name "*.pdf" | wc -l)
    job_tick_photos || return 1
    job_click 269 589 "Save" || return 1
    job_click 337 614 "Save as PDF" || return 1
    job_wait "the page editor" job_window_up "^Edit PDF Pages$" || return 1
    job_click 85 252 "Save All Pages" || return 1
    job_wait "the save dialog" job_window_up "^Save as PDF$" || return 1
    settle "$job_shot" 480 || true
    xdotool key Return
    job_wait "the edited PDF" files_at_least "$QUIT_JOBS_PHOTOS" $((before + 1)) "*.pdf" || return 1
    job_click 85 679 "End" || return 1
    job_wait "the page editor closed" job_window_gone "^Edit PDF Pages$"
}

job_imagefix() {
    local before
    before=$(find "$QUIT_JOBS_PHOTOS" -maxdepth 1 -name "*_0*.jpg" | wc -l)
    job_tick_photos || return 1
    job_click 265 678 "Edit" || return 1
    job_click 337 704 "Correct Pictures" || return 1
    job_wait "the image-fix window" job_window_up "^Image Fix$" || return 1
    # The window opens centred; its list is at its top left, Turn Right under
    # the picture at the left, Save and Close at the bottom right. Under
    # openbox the geometry is the frame's, 23 pixels above the window's area.
    local window X Y WIDTH HEIGHT
    window=$(job_windows_titled "^Image Fix$" | head -1)
    eval "$(xdotool getwindowgeometry --shell "$window")"
    job_click $((X + 41)) $((Y + 13)) "photo.jpg" || return 1
    job_click $((X + 134)) $((Y + HEIGHT - 63)) "Turn Right" || return 1
    job_click $((X + WIDTH - 138)) $((Y + HEIGHT - 63)) "Save" || return 1
    job_wait "the corrected copy" files_at_least "$QUIT_JOBS_PHOTOS" $((before + 1)) "*_0*.jpg" || return 1
    job_click $((X + WIDTH - 51)) $((Y + HEIGHT - 63)) "Close" || return 1
    job_wait "the image-fix window closed" job_window_gone "^Image Fix$"
}

# An easy search from the field in the grid's tool bar, a fixed way in from
# the browser window's right edge.
job_search() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    settle "$job_shot" 480 || { job_fail "the folder never settled"; return 1; }
    eval "$(xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --pid "$job_pid" | tail -1)")"
    xdotool mousemove $((X + WIDTH - 365)) $((Y + 43)) click 1
    sleep 0.3
    xdotool type --delay 40 photo
    xdotool key Return
    settle "$job_shot" 480 || job_fail "the search results never settled"
}

# ---- the user's quit ----------------------------------------------------------

job_windows() {
    xdotool search --onlyvisible --pid "$job_pid" 2>/dev/null | sort | tr '\n' ' '
}

job_questions() {
    grep -c "alert IDS_ERROR2_MSG_5" "$job_log" || true
}

# The program ended, a window of it went or came, or the question came.
job_quit_moved() {   # windows before, questions before
    ! kill -0 "$job_pid" 2>/dev/null || [ "$(job_windows)" != "$1" ] || [ "$(job_questions)" != "$2" ]
}

# The front window of the program closes as its close button would close it
# (openbox's Alt+F4), until the program has ended. The question whether to
# quit with unsaved scanned pages is answered as a user who lets them go.
job_quit() {
    local asked=0 window windows
    settle "$job_shot" 480 || true
    for _ in $(seq 12); do
        kill -0 "$job_pid" 2>/dev/null || return 0
        windows=$(job_windows)
        if [ "$(job_questions)" -gt "$asked" ]; then
            asked=$(job_questions)
            job_wait "the question in front" job_window_active "^Tessaro$" || return 1
            xdotool key Return
        else
            window=$(xdotool getactivewindow 2>/dev/null || true)
            if [ -z "$window" ] || [ "$(xdotool getwindowpid "$window" 2>/dev/null)" != "$job_pid" ]; then
                window=$(xdotool search --onlyvisible --pid "$job_pid" 2>/dev/null | tail -1)
            fi
            [ -n "$window" ] && xdotool windowactivate --sync "$window" key alt+F4 2>/dev/null
        fi
        for _ in $(seq 480); do
            job_quit_moved "$windows" "$asked" && break
            sleep 0.25
        done
    done
    kill -0 "$job_pid" 2>/dev/null || return 0
    job_fail "the program did not end when its windows were closed"
}

run_job() {   # job, bundle, log
    job_name=$1
    local bundle=$2 words=()
    job_log=$3
    job_shot="${job_log%.*}.png"
    job_status=255
    # Each job starts on its own: pages an earlier job left would be asked about.
    rm -rf "$XDG_CACHE_HOME/Tessaro/Temp"
    case "$job_name" in
        editor | imagefix | search) words=("tsrfolder:$QUIT_JOBS_PHOTOS") ;;
    esac
    "$bundle/bin/Tessaro" "${words[@]}" 2>"$job_log" &
    job_pid=$!
    local failed=0
    job_wait "a window of the program" job_window_up "." || failed=1
    [ "$failed" = 1 ] || "job_$job_name" || failed=1
    [ "$failed" = 1 ] || job_quit || failed=1
    if kill -0 "$job_pid" 2>/dev/null; then
        kill -TERM "$job_pid" 2>/dev/null
        for _ in $(seq 240); do kill -0 "$job_pid" 2>/dev/null || break; sleep 0.25; done
        kill -KILL "$job_pid" 2>/dev/null
    fi
    wait "$job_pid"
    job_status=$?
    [ "$failed" = 0 ]
}
