#!/usr/bin/env bash
# Sets up, builds, runs and tests Tessaro on Debian 12.
#
#   ./setup.sh run [args]   install what is missing, build, start Tessaro on the virtual scanner
#   ./setup.sh test         install what is missing, build, run every test (also under the sanitizers)
#   ./setup.sh build        install what is missing and build
#   ./setup.sh deps         only install the Debian packages
#   ./setup.sh trainer-deps also install the further pictures the face
#                           trainer can learn from (tools/kvdtrain's lists)
#   ./setup.sh fuzz [target [seconds]]
#                           build a fuzz target with clang, libFuzzer, ASan and
#                           UBSan in build-fuzz/ and run it on a copy of its
#                           corpus (default 600 s); without a target, list them
#
# Packages are installed only when missing, as root or through sudo.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BUILD="${TESSARO_BUILD_DIR:-$ROOT/build}"
ASAN_BUILD="${TESSARO_ASAN_BUILD_DIR:-$ROOT/build-asan}"
TSAN_BUILD="${TESSARO_TSAN_BUILD_DIR:-$ROOT/build-tsan}"
FUZZ_BUILD="${TESSARO_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
BUNDLE="$BUILD/Tessaro.app"

PACKAGES=(
    # build and test tools; the sanitizer builds and fuzzing use clang and
    # its sanitizer and libFuzzer runtimes; every build links with lld
    cmake g++ ninja-build ccache pkg-config libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-dev lld
    dbus xvfb xauth
    # screenshots of the running program under Xvfb (/usr/bin/import), clicks
    # into it (xdotool), a window manager to run it under (openbox), and
    # starting it from a desktop entry as a menu does (gio)
    imagemagick xdotool openbox libglib2.0-bin
    # drawing the artwork generators' pictures (resources/images)
    python3-pil
    # Qt 6
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite fonts-dejavu-core
    # opening files and folders, default applications
    xdg-utils
    # mounted volumes and network server volumes (GIO)
    libglib2.0-dev
    # scanner access
    libsane-dev sane-utils
    # image codecs, Exif, PDF, OCR
    libjpeg62-turbo-dev libturbojpeg0-dev libtiff-dev libpng-dev libexiv2-dev
    libpoppler-qt6-dev poppler-utils libqpdf-dev qpdf
    libtesseract-dev tesseract-ocr-eng tesseract-ocr-osd libleptonica-dev
    # the printer records are packed with zlib
    zlib1g-dev
    # the command-line OCR program: the searchable-page benchmark's peer
    tesseract-ocr
    # benchmark peers
    libvips-tools libvips-dev img2pdf libopencv-dev liblcms2-dev opencv-data libplist-utils
    # the folder-listing benchmark's peer: an image viewer's first screen of
    # thumbnails, watched on the display
    gthumb
    # the start-up benchmark: its peer, and the X protocol library it watches
    # the first window with
    simple-scan libxcb1-dev
    # where a benchmark's memory goes: heap profiles of its runs
    heaptrack valgrind
    # the file search: the desktop's file index (tracker3 also serves a test
    # store), and the search benchmark's peers
    tracker libtracker-sparql-3.0-dev pdfgrep exiv2 libimage-exiftool-perl fd-find
    # photographs and typeset PDF pages for the document-type recognition's
    # calibration and held-out tests, LFW faces and face-free photos for the
    # face detector's tests and trainer (which learns beside OpenCV's cascades)
    python3-skimage libtasn1-doc shared-mime-info mate-backgrounds
    # more face-free photos the face trainer mines its hard negatives from
    ukui-wallpapers
    # photos of people the face trainer labels with OpenCV's cascades and
    # learns from beside the LFW faces
    scribus-template fotoxx-common
    # the evaluation set of filing by content (tools/sceneset): face-free
    # photos, three whole photos of people and the fonts its pages are set in
    plasma-workspace-wallpapers dde-account-faces python-matplotlib-data fonts-urw-base35
)

# Only for training the face detector by hand (tools/kvdtrain's
# people-photos.txt and face-free-pictures.txt); the build and the tests
# never need them.
TRAINER_PACKAGES=(
    argyll-doc cimg-doc gambas3-examples gem-doc gfxboot-themes gimp-help-en gramps hugin-data
    imagemagick-6-doc kaddressbook kaffeine kodi-data kphotoalbum labelme-examples libdlib19.1 libgegl-doc
    libjs-jquery-backstretch libjs-jquery-slides libjxl-testdata libvisp-doc macaulay2-common mate-user-admin
    mrpt-common nip2 openboard-common openshot-qt-doc php-horde psychtoolbox-3-common puredata-doc pysiogame
    python3-pattern qtbase5-examples renpy-doc ruby-rmagick-doc scratch simple-scan skanlite tdiary-theme
    texlive-latex-extra-doc texlive-metapost-doc texlive-publishers-doc trackballs-data visp-images-data wand-doc
    xsane-common
)

log() { printf '\033[1m==> %s\033[0m\n' "$*"; }

install_deps() { install_packages "${PACKAGES[@]}"; }

install_packages() {   # package...
    local missing=()
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return
    fi
    log "installing ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null; then
            sudo=(sudo)
        else
            echo "setup.sh: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
            exit 1
        fi
    fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The processors this process may use. nproc also obeys OMP_NUM_THREADS and
# OMP_THREAD_LIMIT, which the tests set to 1.
jobs() { env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc 2>/dev/null || getconf _NPROCESSORS_ONLN; }

configure() {   # folder, extra cmake arguments...
    local folder=$1
    shift
    export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
    # Units built on a precompiled header are cached only with these: ccache
    # cannot see the macros and time words inside the header, and the header
    # is written moments before the units that read it start, which ccache
    # would otherwise take for a file changing under it.
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    # Configured again whenever the arguments differ from the last
    # configuration's, not only when the folder is new: a folder left by an
    # earlier command with other options would otherwise keep them silently.
    # A failed configuration leaves no record, so the next command tries again.
    local stamp="$folder/.tessaro-configure-arguments" wanted
    wanted=$(printf '%s\n' "$@")
    if [ ! -f "$folder/build.ninja" ] || [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$wanted" ]; then
        rm -f "$stamp"
        # From an empty cache: when the compiler changes, CMake drops the
        # cache itself and configures again without the other arguments,
        # which would leave a sanitizer folder built without its sanitizer.
        rm -f "$folder/CMakeCache.txt"
        cmake -S "$ROOT" -B "$folder" -G Ninja "$@" || return
        printf '%s\n' "$wanted" >"$stamp"
    fi
}

configure_and_build() {   # folder, target, extra cmake arguments...
    local folder=$1 target=$2
    shift 2
    configure "$folder" "$@" || return
    cmake --build "$folder" --target "$target" -j "$(jobs)"
}

# Stage times, printed together at the end of a command.
STAGES=()
stage() {   # name, command...
    local name=$1 start=$SECONDS status=0 outcome=""
    shift
    "$@" || status=$?
    [ "$status" -eq 0 ] || outcome="  (failed with status $status)"
    STAGES+=("$(printf '%-58s %5d s%s' "$name" $((SECONDS - start)) "$outcome")")
    return "$status"
}
print_stages() {
    [ ${#STAGES[@]} -gt 0 ] || return 0
    log "stage times"
    printf '  %s\n' "${STAGES[@]}"
}

build() {
    log "building in $BUILD"
    configure_and_build "$BUILD" all -DCMAKE_BUILD_TYPE=RelWithDebInfo
}

scanner_environment() {
    # The application never sets these itself: without them it sees the
    # system's scanners through the system's SANE configuration.
    export SANE_CONFIG_DIR="$BUNDLE/share/Tessaro/sane"
    export LD_LIBRARY_PATH="$BUNDLE/lib/sane${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
}

run() {
    build
    # As an installation would: the launcher list names this application folder.
    "$BUNDLE/bin/TSRLauncherRegistrar"
    scanner_environment
    # The scanner-button watcher stands in for the device's software and
    # starts Tessaro on the same display; it keeps running after Tessaro
    # ends, and a second one ends at once.
    local start='"$0/bin/tessaro-buttons" & exec "$0/bin/Tessaro" "$@"'
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
        log "no display: starting Tessaro under Xvfb"
        exec xvfb-run -a -s "-screen 0 1440x900x24" bash -c "$start" "$BUNDLE" "$@"
    fi
    exec bash -c "$start" "$BUNDLE" "$@"
}

# The AddressSanitizer build is compiled with clang: its unoptimised,
# instrumented test programs compile in about 40 % of GCC's time. The
# ThreadSanitizer build stays with GCC: clang 14's runtime stops on a CHECK
# when a test program with threads starts a process.
SANITIZER_COMPILERS=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)

run_tests() {
    # The stage times are printed once, at the end, and the runtime folder
    # goes, whether the stages pass, fail or are stopped.
    RUNTIME=""
    trap 'print_stages; [ -z "$RUNTIME" ] || rm -rf "$RUNTIME"' EXIT
    stage "build" build
    local jobs
    RUNTIME=$(mktemp -d)
    chmod 700 "$RUNTIME"
    jobs=$(jobs)
    export QT_QPA_PLATFORM=offscreen OMP_THREAD_LIMIT=1 XDG_RUNTIME_DIR="$RUNTIME"
    # Each test program starts a session bus of its own; the outer one keeps
    # the developer's bus out of reach of anything else the tests start.
    log "running the tests"
    stage "tests" \
        dbus-run-session -- ctest --test-dir "$BUILD" --output-on-failure --timeout 300 -j "$jobs"
    log "building the tests with AddressSanitizer and UndefinedBehaviorSanitizer"
    stage "build with AddressSanitizer and UndefinedBehaviorSanitizer" \
        configure_and_build "$ASAN_BUILD" sanitizer_tests \
        "${SANITIZER_COMPILERS[@]}" -DCMAKE_BUILD_TYPE=Debug -DTESSARO_SANITIZE=address -DTESSARO_BUILD_BENCH=OFF
    log "running the tests under AddressSanitizer and UndefinedBehaviorSanitizer"
    # A freed block is held back from reuse for the next 16 MB of frees, not
    # 256: a case touching memory it has just freed is still caught, and the
    # test programs no longer fault in fresh pages for every allocation, which
    # took about a third of their processor time.
    ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=16 UBSAN_OPTIONS=print_stacktrace=1 TESSARO_TEST_CASE_TIMEOUT=600 \
        stage "tests under AddressSanitizer and UndefinedBehaviorSanitizer" \
        dbus-run-session -- ctest --test-dir "$ASAN_BUILD" -L 'logic|widget|scanner|dbus' \
        --output-on-failure --timeout 600 -j "$jobs"
    log "building the tests of threaded code with ThreadSanitizer"
    stage "build with ThreadSanitizer" \
        configure_and_build "$TSAN_BUILD" threads_tests \
        -DCMAKE_BUILD_TYPE=Debug -DTESSARO_SANITIZE=thread -DTESSARO_BUILD_BENCH=OFF
    log "running the tests of threaded code under ThreadSanitizer"
    TSAN_OPTIONS="suppressions=$ROOT/tests/tsan.supp" TESSARO_TEST_CASE_TIMEOUT=600 \
        stage "tests under ThreadSanitizer" \
        dbus-run-session -- ctest --test-dir "$TSAN_BUILD" -L threads --output-on-failure --timeout 600 -j "$jobs"
}

fuzz() {   # [target [seconds]]
    local target=${1:-} seconds=${2:-600}
    local arguments=("${SANITIZER_COMPILERS[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
        -DTESSARO_FUZZ=ON -DTESSARO_SANITIZE=ON -DTESSARO_BUILD_BENCH=OFF)
    log "configuring the fuzz build in $FUZZ_BUILD"
    configure "$FUZZ_BUILD" "${arguments[@]}"
    local listed="$FUZZ_BUILD/fuzz/$target.corpus"
    if [ -z "$target" ] || [ ! -f "$listed" ]; then
        [ -n "$target" ] && echo "setup.sh: no fuzz target named $target" >&2
        echo "fuzz targets:" >&2
        for file in "$FUZZ_BUILD"/fuzz/*.corpus; do
            basename "$file" .corpus >&2
        done
        exit 2
    fi
    configure_and_build "$FUZZ_BUILD" "$target" "${arguments[@]}"
    # The run adds what it finds to a copy, never to the corpus in the tree:
    # inputs worth keeping are copied back by hand, named for what they show.
    local work="$FUZZ_BUILD/fuzz/$target"
    mkdir -p "$work/corpus" "$work/findings"
    cp -n "$(cat "$listed")"/* "$work/corpus/"
    log "fuzzing $target for $seconds s; findings go to $work/findings"
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
    QT_QPA_PLATFORM=offscreen OMP_THREAD_LIMIT=1 \
        "$FUZZ_BUILD/tests/bin/$target" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
        -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/findings/" "$work/corpus"
}

main() {
    local command=${1:-run}
    shift || true
    case "$command" in
        deps) install_deps ;;
        trainer-deps) install_deps; install_packages "${TRAINER_PACKAGES[@]}" ;;
        build) install_deps; build ;;
        run) install_deps; run "$@" ;;
        test) trap print_stages EXIT; stage "packages" install_deps; run_tests ;;
        fuzz) install_deps; fuzz "$@" ;;
        *) echo "usage: $0 run [args] | test | build | deps | trainer-deps | fuzz [target [seconds]]" >&2; exit 2 ;;
    esac
}

# Sourced (by its own test), it only defines its functions.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    main "$@"
fi
