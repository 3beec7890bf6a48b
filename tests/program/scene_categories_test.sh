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
# program raised an alert or a picture is not filed under its category.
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
mv "$work/set/truth.tsv" "$work/truth.tsv"
mv "$work/set"/* "$folder/"

# The folder opens sorted by category.
cat >"$config/Tessaro/Preferences.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>sortKind_Folder</key>
	<integer>4</integer>
</dict>
</plist>
PLIST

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
    # Every picture is unclassified: the unclassified bar is the grid'"'"'s
    # first row, and Classify sits at its right end.
    button=$(/usr/bin/python3 - "$out.before.png" <<"PY"
import sys
from PIL import Image
# The button'"'"'s outline colour, 120 wide and 20 high: the first row that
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
) || { echo "no Classify button on the screen" >&2; cp "$out.before.png" "$out"; stop_program; exit 1; }
    set -- $button
    xdotool mousemove "$1" "$2" click 1
    # The start notice, a sheet on the browser window: OK is its default
    # button.
    settle "$notices-start.png" 480 || true
    xdotool key Return
    # The end notice, once the run is over: the run logs its count as it
    # ends. Large pages take a while, and the progress sheet may stand still
    # long enough to look settled.
    for _ in $(seq 1200); do
        grep -q "pictures$" <(grep "classified" "$log") && break
        sleep 0.5
    done
    settle "$notices-end.png" 480 || true
    xdotool key Return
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
# The store keeps one "category,attribute,path" line per filed picture; a
# category is written major/minor (2030000 as 2/3).
/usr/bin/python3 - "$config/Tessaro/org.tessaro.Tessaro.index.plist" "$folder" "$work/truth.tsv" <<'PY'
import plistlib, sys
store, folder, truth = sys.argv[1], sys.argv[2], sys.argv[3]
try:
    # The store's writer ends the file with a NUL byte, which plistlib refuses.
    with open(store, "rb") as f:
        lines = plistlib.loads(f.read().rstrip(b"\0"))["IDXImage"].rstrip(b"\0").decode("utf-8").splitlines()[1:]
except (OSError, KeyError, ValueError) as error:
    sys.exit("the index store cannot be read: %s" % error)
filed = {}
for line in lines:
    code, _, path = line.split(",", 2)
    filed[path] = code
wrong = []
with open(truth, encoding="utf-8") as f:
    for row in f:
        name, kind, code = row.rstrip("\n").split("\t")
        want = "%d/%d" % (int(code) // 1000000, int(code) // 10000 % 100)
        stored = filed.get(folder + "/" + name)
        print("%-44s %-22s %s (expected %s)" % (name, kind, stored, want))
        if stored != want:
            wrong.append(name)
if wrong:
    sys.exit("filed under another category: " + ", ".join(wrong))
PY
echo "wrote $OUT"
