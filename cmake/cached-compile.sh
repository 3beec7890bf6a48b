#!/bin/sh
# Compiler launcher: cached-compile.sh <source folder> <ccache> <compiler> <arguments>...
#
# Runs every compile through ccache. For a unit built on a precompiled
# header, ccache would hash the header's image (100 to 200 MB) each time: about
# a second per unit, on a hit most of the unit's time. With
# pch_external_checksum it hashes "<image>.sum" instead, which this launcher
# writes right after building an image: a checksum of the header's
# preprocessed text with its macro definitions and of the command, checkout
# paths taken out. It changes with anything the image is built from, and is
# the same in every clone, so a clone in another folder hits the same cache.
root=$1
shift
export CCACHE_PCH_EXTSUM=1

output=
previous=
for argument in "$@"; do
    [ "$previous" = "-o" ] && output=$argument
    previous=$argument
done
case "$output" in
    *.gch | *.pch) ;;
    *) exec "$@" ;;
esac

# Never a checksum of an older image: a failed build leaves none.
rm -f "$output.sum"
"$@" || exit

# The same command preprocessing only: no output file, dependency file or
# image, and the macro definitions kept, since units use macros the header's
# own text never expands.
shift
command_line=$*
first=1
drop=0
held=
for argument in "$@"; do
    if [ -n "$first" ]; then
        set --
        first=
    fi
    if [ "$drop" -gt 0 ]; then
        drop=$((drop - 1))
        continue
    fi
    if [ -n "$held" ]; then
        # clang's "-Xclang -emit-pch" goes; any other -Xclang stays
        held=
        [ "$argument" = "-emit-pch" ] || set -- "$@" -Xclang "$argument"
        continue
    fi
    case "$argument" in
        -o | -MF | -MT) drop=1 ;;
        -MD | -c) ;;
        -Xclang) held=1 ;;
        *) set -- "$@" "$argument" ;;
    esac
done
# No checksum if that fails: ccache then hashes the image itself.
text=$output.sum.text
if "$@" -E -P -dD >"$text"; then
    {
        printf '%s\n' "$command_line" | sed "s|$PWD|<build>|g; s|$root|<root>|g"
        cat "$text"
    } | sha256sum | cut -d' ' -f1 >"$output.sum.tmp" && mv "$output.sum.tmp" "$output.sum"
fi
rm -f "$text" "$output.sum.tmp"
