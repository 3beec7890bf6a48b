#!/usr/bin/env bash
# The built program under Xvfb, started with tsrfolder:<folder> on the first
# two pictures of each kind of the evaluation set of filing by content
# (tessaro-scene-set: pages of five papers as PNG, JPEG and TIFF, with and
# without a stated resolution, business cards, postcards, photos with and
# without people), none of them filed yet, the folder sorted by category. The
# user presses Classify on the unclassified bar, accepts the start notice
# and, once the run is over, the end notice. Writes
# test-output/scene-categories.png with the grouped view once the screen has
# settled; fails when the window never comes, the screen never settles, the
# program raised an alert or a picture is not filed where the evaluation's
# confusion table (scene_detect_bench on the same pictures) files it: under
# its category, or for a miss the table names, under the category it gives.
#
#   scene_categories_test.sh <build folder> [output picture]
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=$(cd "${1:?build folder}" && pwd)
BUNDLE="$BUILD/Tessaro.app"
OUT="${2:-$BUILD/test-output/scene-categories.png}"

if [ ! -x "$BUNDLE/bin/Tessaro" ]; then
    echo "scene_categories_test.sh: no program at $BUNDLE/bin/Tessaro" >&2
    exit 1
fi

# shellcheck source=program_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/program_session.sh"
program_home
folder="$work/home/Pictures/Set"
config="$XDG_CONFIG_HOME"
mkdir -p "$folder" "$config/Tessaro" "$(dirname "$OUT")"

"$BUILD/bench/tessaro-scene-set" --per-kind 2 "$work/set" >/dev/null
# The table's misses on a copy of the same pictures, with an index of its own.
cp -r "$work/set" "$work/table-set"
mkdir -p "$work/table-config"
XDG_CONFIG_HOME="$work/table-config" QT_QPA_PLATFORM=offscreen \
    "$BUILD/bench/scene_detect_bench" --set "$work/table-set" --table-only > "$work/table.txt" 2>/dev/null
grep -q '^Confusion table' "$work/table.txt" || { echo "scene_detect_bench gave no confusion table" >&2; exit 1; }
sed -n 's/^  \(.*\) (.*): filed \(-\?[0-9]*\)$/\1\t\2/p' "$work/table.txt" > "$work/misses.tsv"
mv "$work/set/truth.tsv" "$work/truth.tsv"
mv "$work/set"/* "$folder/"

# The folder opens sorted by category.
sort_folders_by_category "$config"

program_scanner "$BUNDLE"
export QT_LOGGING_RULES="tessaro.alert.info=true;tessaro.search.filing.info=true"

on_screen bash -c '
    source "$PROGRAM_SESSION"
    bundle=$1 folder=$2 out=$3 log=$4 notices=$5
    start_program "$bundle" "$log" "tsrfolder:$folder" || exit 1
    if ! settle "$out.before.png" 480; then
        echo "the folder never settled" >&2
        stop_program
        exit 1
    fi
    classify_folder "$out.before.png" "$notices" "$log" \
        || { cp "$out.before.png" "$out"; stop_program; exit 1; }
    settled=0
    settle "$out.tmp.png" 480 && settled=1
    mv "$out.tmp.png" "$out"
    rm -f "$out.before.png"
    # The filings are written a second after the last one.
    sleep 2
    stop_program
    if [ "$settled" != 1 ]; then
        echo "the screen never settled" >&2
        exit 1
    fi
' _ "$BUNDLE" "$folder" "$OUT" "$work/program.log" "${OUT%.png}-notice"

fail_on_alert "$work/program.log"
grep "tessaro.search.filing" "$work/program.log" || true
PYTHONPATH="$(dirname "${BASH_SOURCE[0]}")" /usr/bin/python3 - \
    "$config/Tessaro/org.tessaro.Tessaro.index.plist" "$folder" "$work/truth.tsv" "$work/misses.tsv" <<'PY'
import sys
from index_store import category, filings
store, folder, truth, misses = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
table = {}
with open(misses, encoding="utf-8") as f:
    for row in f:
        name, code = row.rstrip("\n").split("\t")
        table[name] = int(code)
try:
    filed = filings(store)
except (OSError, KeyError, ValueError) as error:
    sys.exit("the index store cannot be read: %s" % error)
wrong = []
with open(truth, encoding="utf-8") as f:
    for row in f:
        name, kind, code = row.rstrip("\n").split("\t")
        want = category(table.get(name, int(code)))
        stored = filed.get(folder + "/" + name)
        print("%-44s %-22s %s (expected %s)" % (name, kind, stored, want))
        if stored != want:
            wrong.append(name)
if wrong:
    sys.exit("filed under another category: " + ", ".join(wrong))
PY
echo "wrote $OUT"
