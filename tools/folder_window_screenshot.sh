#!/usr/bin/env bash
# Starts the built Tessaro under Xvfb with the start option tsrfolder:<folder>
# on the program test's folder of photographs and writes the settled screen
# to build/test-output/tsrfolder-window.png (or the picture named).
#
#   tools/folder_window_screenshot.sh [output picture]
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="${TESSARO_BUILD_DIR:-$ROOT/build}"
exec bash "$ROOT/tests/program/folder_window_test.sh" "$BUILD" "${1:-$BUILD/test-output/tsrfolder-window.png}"
