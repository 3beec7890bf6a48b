#!/usr/bin/env bash
# Starts the built Tessaro under Xvfb with the start option tsrfolder:<folder>
# on a folder of a few generated pictures, waits for the browser window and
# writes a screenshot of the screen to build/test-output/tsrfolder-window.png.
# Everything it writes besides the picture lives in a temporary home.
#
#   tools/folder_window_screenshot.sh [seconds to wait after the window shows]
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="${TESSARO_BUILD_DIR:-$ROOT/build}"
BUNDLE="$BUILD/Tessaro.app"
OUT="$BUILD/test-output/tsrfolder-window.png"
SETTLE="${1:-8}"

if [ ! -x "$BUNDLE/bin/Tessaro" ]; then
    echo "folder_window_screenshot.sh: build Tessaro first ($BUNDLE/bin/Tessaro)" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The pictures lie under the home folder, as a push scan's do: the folder
# tree never shows the system's temporary folder.
photos="$work/home/Pictures/Scans"
mkdir -p "$work/home/Pictures" "$work/runtime" "$photos" "$(dirname "$OUT")"
chmod 700 "$work/runtime"

# Six pictures: four JPEGs of different days, a PNG and a wide JPEG.
# The system interpreter, which has the Debian imaging package.
/usr/bin/python3 - "$photos" <<'EOF'
import os, sys, time
from PIL import Image, ImageDraw

folder = sys.argv[1]
colours = [(200, 80, 60), (60, 150, 90), (70, 100, 190), (210, 170, 40), (130, 70, 160), (40, 160, 170)]
names = ["Beach.jpg", "Forest.jpg", "Harbour.jpg", "Market.jpg", "Sketch.png", "Skyline.jpg"]
for i, (name, colour) in enumerate(zip(names, colours)):
    size = (1200, 500) if name == "Skyline.jpg" else (800, 600)
    image = Image.new("RGB", size, colour)
    draw = ImageDraw.Draw(image)
    for k in range(0, size[0], 80):
        draw.line([(k, 0), (k + size[1], size[1])], fill=(255, 255, 255), width=6)
    draw.ellipse([size[0] // 3, size[1] // 4, size[0] // 3 + 220, size[1] // 4 + 220], fill=(250, 240, 220))
    path = os.path.join(folder, name)
    image.save(path, quality=90)
    day = time.mktime((2024, 6, 1 + i, 10, 0, 0, 0, 0, -1))
    os.utime(path, (day, day))
EOF

export HOME="$work/home"
export XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime"
export XDG_PICTURES_DIR="$work/home/Pictures"
export SANE_CONFIG_DIR="$BUNDLE/share/Tessaro/sane"
export LD_LIBRARY_PATH="$BUNDLE/lib/sane${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"

# Inside the virtual display: start, wait for a visible window, let the
# listing and thumbnails arrive, take the picture, end the program.
xvfb-run -a -s "-screen 0 1440x900x24" dbus-run-session -- bash -c '
    "$1/bin/Tessaro" "tsrfolder:$2" &
    pid=$!
    for _ in $(seq 120); do
        if xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then
            break
        fi
        sleep 0.5
    done
    sleep "$4"
    import -window root "$3"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
' _ "$BUNDLE" "$photos" "$OUT" "$SETTLE"
echo "wrote $OUT"
