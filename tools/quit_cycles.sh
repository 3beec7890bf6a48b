#!/usr/bin/env bash
# Runs the built Tessaro on a virtual screen with openbox through CYCLES
# quit cycles: each starts the program, runs one job as a user would (the
# jobs of tests/program/quit_jobs.sh in turn: scan, save, Save as PDF, page
# editor, image-fix, search) and quits by closing its windows. Prints one
# line a cycle and the count of crashes (ended by a signal), other non-zero
# ends and sanitizer reports; exits 0 only when all are 0.
#
#   tools/quit_cycles.sh [build folder] [cycles]   (build, 20)
#
# QUIT_CYCLES_JOBS="pdf save" runs only those jobs, in turn.
# PROGRAM_DISPLAY=:N uses that display number for the virtual screen
# (otherwise Xvfb picks a free one). The logs of failed cycles stay in
# QUIT_CYCLES_LOGS when it is set.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
CYCLES=${2:-20}
BUNDLE="$BUILD/Tessaro.app"
[ -x "$BUNDLE/bin/Tessaro" ] || { echo "quit_cycles.sh: no program at $BUNDLE/bin/Tessaro" >&2; exit 1; }

# shellcheck source=../tests/program/program_session.sh
source "$ROOT/tests/program/program_session.sh"
program_home
program_scanner "$BUNDLE"
export QT_LOGGING_RULES="tessaro.alert.info=true;tessaro.core.info=true"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

cycles() {
    set -u
    source "$PROGRAM_SESSION"
    source "$(dirname "$PROGRAM_SESSION")/quit_jobs.sh"
    openbox >/dev/null 2>&1 &
    sleep 1
    quit_jobs_prepare "$work/jobs"
    local -a jobs
    read -r -a jobs <<<"${QUIT_CYCLES_JOBS:-$QUIT_JOBS}"
    local crashes=0 others=0 reports=0 stuck=0 cycle
    for cycle in $(seq "$CYCLES"); do
        local job=${jobs[$(((cycle - 1) % ${#jobs[@]}))]}
        local log="$work/cycle-$cycle-$job.log" step=ok report=no
        run_job "$job" "$BUNDLE" "$log" 2>>"$work/steps.log" || step=failed
        sanitizer_report "$log" && report=yes
        printf 'cycle %2d %-9s status %-3s sanitizer report %-3s steps %s\n' \
            "$cycle" "$job" "$job_status" "$report" "$step"
        if [ "$job_status" -ge 128 ] && [ "$job_status" != 255 ]; then
            crashes=$((crashes + 1))
        elif [ "$job_status" != 0 ]; then
            others=$((others + 1))
        fi
        [ "$report" = no ] || reports=$((reports + 1))
        [ "$step" = ok ] || stuck=$((stuck + 1))
        if [ "$job_status" != 0 ] || [ "$report" = yes ] || [ "$step" != ok ]; then
            [ -z "${QUIT_CYCLES_LOGS:-}" ] || cp "$log" "${log%.log}.png" "$QUIT_CYCLES_LOGS/" 2>/dev/null || true
        fi
    done
    [ ! -s "$work/steps.log" ] || sed 's/^/  step: /' "$work/steps.log"
    echo "$CYCLES cycles: crashes $crashes, other non-zero ends $others, sanitizer reports $reports, jobs that stuck $stuck"
    [ "$crashes" = 0 ] && [ "$others" = 0 ] && [ "$reports" = 0 ] && [ "$stuck" = 0 ]
}
export -f cycles
export work BUNDLE CYCLES
[ -z "${QUIT_CYCLES_LOGS:-}" ] || mkdir -p "$QUIT_CYCLES_LOGS"

on_screen bash -c cycles
