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
#                            session bus of its own.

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

on_screen() {
    xvfb-run -a -s "-screen 0 1440x900x24" dbus-run-session -- "$@"
}
