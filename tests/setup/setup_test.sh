#!/usr/bin/env bash
# setup.sh configures a build folder again when its arguments change (and
# after a failed configuration), and its test command removes its runtime
# folder, and prints the stage times once, whether the tests pass, fail or are
# stopped. cmake and the test runs are stand-ins: nothing is built.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {   # name, expected, actual
    if [ "$2" != "$3" ]; then
        echo "FAIL: $1: expected '$2', got '$3'" >&2
        failures=$((failures + 1))
    else
        echo "ok: $1"
    fi
}

# ---- Configuring --------------------------------------------------------

# Each row: a name, whether the stand-in cmake fails to configure, the
# arguments, and the configure runs counted after it (one folder throughout).
rows=(
    "newFolder|0|-DA=1|1"
    "sameArguments|0|-DA=1|1"
    "otherArguments|0|-DA=2|2"
    "argumentRemoved|0||3"
    "failedConfiguration|1|-DA=3|4"
    "againAfterTheFailure|0|-DA=3|5"
    "thenKept|0|-DA=3|5"
)
folder="$work/build"
for row in "${rows[@]}"; do
    IFS='|' read -r name failing argument expected <<<"$row"
    arguments=()
    [ -n "$argument" ] && arguments=("$argument")
    status=0
    (
        # shellcheck source=/dev/null
        source "$ROOT/setup.sh"
        cmake() {
            if [ "$1" = "-S" ]; then
                echo configure >>"$work/configures"
                [ "$failing" = 0 ] || return 1
                mkdir -p "$4" && touch "$4/build.ninja"
            fi
        }
        configure_and_build "$folder" all "${arguments[@]}"
    ) || status=$?
    check "$name: exit status" "$failing" "$([ "$status" -eq 0 ] && echo 0 || echo 1)"
    check "$name: configure runs" "$expected" "$(wc -l <"$work/configures" | tr -d ' ')"
done

# ---- Changed arguments start from an empty cache ---------------------------

# A cache left by a configuration with another compiler would make CMake drop
# it and configure without the arguments given.
cached="$work/cached"
mkdir -p "$cached"
echo "TESSARO_SANITIZE:STRING=OFF" >"$cached/CMakeCache.txt"
touch "$cached/build.ninja"
printf '%s\n' "-DA=1" >"$cached/.tessaro-configure-arguments"
(
    # shellcheck source=/dev/null
    source "$ROOT/setup.sh"
    cmake() {
        if [ "$1" = "-S" ]; then
            if [ -f "$4/CMakeCache.txt" ]; then echo kept; else echo cleared; fi >"$work/cache"
        fi
    }
    configure_and_build "$cached" all -DA=2
)
check "changedArguments: cache cleared" "cleared" "$(cat "$work/cache")"

# ---- The test command's runtime folder and stage times ---------------------

# Each row: a name, what the stand-in build does, what the stand-in test run
# does, and whether the runtime folder was made. The stage times are printed
# once whatever happens.
outcomes=(
    "testsPass|return 0|return 0"
    "testsFail|return 0|return 3"
    "stopped|return 0|bash -c 'kill -TERM \$PPID'"
    "buildFails|return 2|return 0"
)
for row in "${outcomes[@]}"; do
    IFS='|' read -r name building action <<<"$row"
    tmp="$work/tmp-$name"
    mkdir -p "$tmp"
    (
        # shellcheck source=/dev/null
        source "$ROOT/setup.sh"
        build() { eval "$building"; }
        configure_and_build() { :; }
        dbus-run-session() { eval "$action"; }
        TMPDIR="$tmp" run_tests
    ) >"$work/output-$name" 2>&1 || true
    check "$name: runtime folder removed" "" "$(ls -A "$tmp")"
    check "$name: stage times printed once" "1" "$(grep -c 'stage times' "$work/output-$name")"
done
check "buildFails: the failed stage is named" "1" \
    "$(grep -c '^  build .*failed with status 2' "$work/output-buildFails")"

[ "$failures" -eq 0 ]
