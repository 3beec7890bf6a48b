#!/usr/bin/env bash
# The built program under Xvfb with openbox, quitting.
#
#   jobs     after each kind of job (a scan in the document scan view, a save
#            of its pages, a Save as PDF, the page editor, the image-fix
#            window, a search) the user closes the windows: the program must
#            end with status 0 and without a sanitizer report.
#   sigterm  a terminate signal (a logout) while a question protects scanned
#            pages: at quit ("not saved, quit anyway?") and at the next start
#            ("pages of a job that did not end"). The program must end with
#            status 0 and keep the pages, and the start after that offers
#            them again.
#   display-lost
#            the X server goes away under the program (Qt then ends it with
#            exit(1) from inside its event loop): on the main menu, with a
#            folder window open, and with scanned pages in the document scan
#            view. The program must end with that status, not a signal, and
#            without a sanitizer report; the scanned pages stay for the next
#            start.
#
# The sanitizer build runs it too (its label "quit").
#
#   quit_test.sh <build folder> jobs|sigterm|display-lost [job...]

# The tables run on the virtual screen, in a shell of their own that sources
# this file for them (`--tables`).

# One job after the other on one screen; each is a start, the job and the quit.
jobs_table() {
    local failed=0 job
    for job in "$@"; do
        local log="$work/$job.log" step=ok report=no
        run_job "$job" "$BUNDLE" "$log" || step=failed
        sanitizer_report "$log" && report=yes
        printf '%-9s status %-3s sanitizer report %-3s steps %s\n' "$job" "$job_status" "$report" "$step"
        if [ "$step" != ok ] || [ "$job_status" != 0 ] || [ "$report" != no ]; then
            failed=1
            tail -n 60 "$log" >&2
        fi
    done
    return "$failed"
}

pages_kept() {   # count: the scanned pages waiting in the work folder
    [ "$(find "$QUIT_JOBS_PAGES" -maxdepth 1 -name "*.jpg" 2>/dev/null | wc -l)" -eq "$1" ]
}

# The signal comes while the question is up; the program must end by itself.
terminate_at() {   # what, log
    kill -TERM "$job_pid"
    for _ in $(seq 480); do kill -0 "$job_pid" 2>/dev/null || break; sleep 0.25; done
    if kill -0 "$job_pid" 2>/dev/null; then
        echo "$1: the terminate signal did not end the program" >&2
        kill -KILL "$job_pid"
    fi
    wait "$job_pid"
    job_status=$?
    sanitizer_report "$2" && { echo "$1: a sanitizer report" >&2; tail -n 60 "$2" >&2; return 1; }
    [ "$job_status" = 0 ] || { echo "$1: status $job_status" >&2; tail -n 60 "$2" >&2; return 1; }
}

sigterm_table() {
    local log="$work/quit-question.log" failed=0 checksum
    # At quit: the scan's pages are not saved, the user closes the windows
    # and the question comes.
    job_name=quit-question
    job_log=$log
    job_shot="$work/quit-question.png"
    "$BUNDLE/bin/Tessaro" 2>"$log" &
    job_pid=$!
    job_wait "a window of the program" job_window_up "." && job_scan || return 1
    local window
    for _ in $(seq 8); do
        grep -q "alert IDS_ERROR2_MSG_5" "$log" && break
        settle "$job_shot" 480 || true
        window=$(xdotool getactivewindow 2>/dev/null || true)
        [ -n "$window" ] && xdotool windowactivate --sync "$window" key alt+F4 2>/dev/null
    done
    grep -q "alert IDS_ERROR2_MSG_5" "$log" || { echo "the quit never asked about the pages" >&2; return 1; }
    settle "$job_shot" 480 || true
    terminate_at "at the quit's question" "$log" || failed=1
    printf '%-15s status %-3s pages kept %s\n' quit-question "$job_status" "$(pages_kept 2 && echo yes || echo no)"
    pages_kept 2 || failed=1
    checksum=$(cat "$QUIT_JOBS_PAGES"/*.jpg | md5sum)

    # At the next start: the question offers the kept pages.
    log="$work/start-question.log"
    job_name=start-question
    job_log=$log
    "$BUNDLE/bin/Tessaro" 2>"$log" &
    job_pid=$!
    job_wait "the question about the kept pages" job_window_up "." || return 1
    settle "$job_shot" 480 || true
    terminate_at "at the start's question" "$log" || failed=1
    local same=no
    [ "$(cat "$QUIT_JOBS_PAGES"/*.jpg 2>/dev/null | md5sum)" = "$checksum" ] && same=yes
    printf '%-15s status %-3s pages kept %s\n' start-question "$job_status" "$same"
    [ "$same" = yes ] || failed=1

    # And the start after that offers them again: kept, they are the
    # document scan view's unsaved pages, which the quit asks about.
    log="$work/kept.log"
    job_log=$log
    "$BUNDLE/bin/Tessaro" 2>"$log" &
    job_pid=$!
    job_wait "the question about the kept pages" job_window_up "." || return 1
    settle "$job_shot" 480 || true
    xdotool key Return
    job_quit || failed=1
    wait "$job_pid"
    job_status=$?
    local asked=no
    grep -q "alert IDS_ERROR2_MSG_5" "$log" && asked=yes
    printf '%-15s status %-3s kept pages in the scan view %s\n' kept "$job_status" "$asked"
    [ "$asked" = yes ] && [ "$job_status" = 0 ] && pages_kept 0 || failed=1
    return "$failed"
}

# One state on a screen of its own, whose X server this takes away.
display_lost_case() {   # state
    local state=$1 log="$work/lost-$1.log" words=() server
    job_log=$log
    job_shot="$work/lost-$1.png"
    job_status=255
    rm -rf "$XDG_CACHE_HOME/Tessaro/Temp"
    openbox >/dev/null 2>&1 &
    sleep 1
    [ "$state" = folder ] && words=("tsrfolder:$QUIT_JOBS_PHOTOS")
    "$BUNDLE/bin/Tessaro" "${words[@]}" 2>"$log" &
    job_pid=$!
    job_wait "a window of the program" job_window_up "." || return 1
    if [ "$state" = scanned ]; then
        job_scan || return 1
    fi
    settle "$job_shot" 480 || true
    # The screen's own X server: the one keeping its frames where this
    # screen's do.
    server=$(pgrep -f -- "-fbdir $(dirname "$SCREEN_FRAMES") " || true)
    [ -n "$server" ] || { echo "$state: no X server of this screen found" >&2; return 1; }
    kill "$server"
    for _ in $(seq 480); do kill -0 "$job_pid" 2>/dev/null || break; sleep 0.25; done
    kill -0 "$job_pid" 2>/dev/null && { echo "$state: the program outlived its X server" >&2; kill -KILL "$job_pid"; }
    wait "$job_pid"
    job_status=$?
    local report=no
    sanitizer_report "$log" && report=yes
    # Without the quit sequence nothing deletes the scanned pages: the next
    # start offers them.
    local kept=-
    [ "$state" = scanned ] && { pages_kept 2 && kept=yes || kept=no; }
    printf '%-9s status %-3s sanitizer report %-3s scanned pages kept %s\n' "$state" "$job_status" "$report" "$kept"
    [ "$job_status" = 1 ] && [ "$report" = no ] && [ "$kept" != no ] || { tail -n 60 "$log" >&2; return 1; }
}

[ "${1:-}" != --tables ] || return 0
set -euo pipefail

BUILD=$(cd "${1:?build folder}" && pwd)
MODE=${2:?jobs or sigterm}
shift 2
BUNDLE="$BUILD/Tessaro.app"
[ -x "$BUNDLE/bin/Tessaro" ] || { echo "quit_test.sh: no program at $BUNDLE/bin/Tessaro" >&2; exit 1; }

# shellcheck source=program_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/program_session.sh"
program_home
program_scanner "$BUNDLE"
export QT_LOGGING_RULES="tessaro.alert.info=true;tessaro.core.info=true"
# The sanitizer build's reports go to the program's log; a report ends it
# with a status of its own.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

mkdir -p "$work/jobs"
if [ "$MODE" = display-lost ]; then
    # A screen for each state: the state's case takes its X server away.
    [ $# -gt 0 ] || set -- main-menu folder scanned
    failed=0
    for state in "$@"; do
        on_screen bash -c '
            set -u
            self=$1 work=$2 BUNDLE=$3 state=$4
            source "$PROGRAM_SESSION"
            source "$(dirname "$PROGRAM_SESSION")/quit_jobs.sh"
            source "$self" --tables
            quit_jobs_prepare "$work/jobs"
            display_lost_case "$state"
        ' _ "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/quit_test.sh" "$work" "$BUNDLE" "$state" || failed=1
    done
    exit "$failed"
fi
on_screen bash -c '
    set -u
    self=$1 work=$2 mode=$3 BUNDLE=$4
    shift 4
    source "$PROGRAM_SESSION"
    source "$(dirname "$PROGRAM_SESSION")/quit_jobs.sh"
    source "$self" --tables
    openbox >/dev/null 2>&1 &
    sleep 1
    quit_jobs_prepare "$work/jobs"
    if [ "$mode" = jobs ]; then
        # shellcheck disable=SC2086
        [ $# -gt 0 ] || set -- $QUIT_JOBS
        jobs_table "$@"
    else
        sigterm_table
    fi
' _ "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/quit_test.sh" "$work" "$MODE" "$BUNDLE" "$@"
