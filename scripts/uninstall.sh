#!/bin/sh
# Takes away what `make install` put under PREFIX (DESTDIR honoured, as installing does): the
# files the build's install rules name, found by installing them once into a scratch folder,
# and then the game's own folders if nothing else is left in them. Each user's own copy of the
# game (~/.local/share/zarvoni/, with their ZARVONI.CFG) stays theirs.
#
# usage: scripts/uninstall.sh BUILD_DIR PREFIX
build=$1 prefix=$2
if [ -z "$build" ] || [ -z "$prefix" ]; then
    echo "usage: $0 BUILD_DIR PREFIX" >&2
    exit 2
fi
[ -f "$build/cmake_install.cmake" ] || { echo "no configured build in $build" >&2; exit 2; }
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
DESTDIR=$scratch cmake --install "$build" --prefix "$prefix" >/dev/null || exit 1
root=$scratch$prefix
(cd "$root" && find . ! -type d) | sed 's|^\./||' | while read -r f; do
    target=$DESTDIR$prefix/$f
    if [ -e "$target" ] || [ -L "$target" ]; then
        rm -f "$target" && echo "Removed: $target"
    fi
done
for dir in libexec/zarvoni share/zarvoni share/doc/zarvoni; do
    [ -d "$root/$dir" ] && rmdir "$DESTDIR$prefix/$dir" 2>/dev/null
done
exit 0
