#!/bin/sh
# Makes DIR a program directory of its own for a run of the window program: a copy of
# PROGRAM, the data files beside it, and ZARVONI.CFG with its defaults (as the program writes
# it when asked to create one), so a run depends on nothing an earlier run left.
#
# usage: scripts/program-dir.sh PROGRAM DIR
program=$1 dir=$2
mkdir -p "$dir" || exit 1
cp "$program" "$dir/" || exit 1
for f in "$(dirname "$program")"/ZARVONI.*; do
    case "$f" in *.CFG) ;; *) cp "$f" "$dir/" || exit 1 ;; esac
done
printf 'V4.0\r\n 100 \r\n 800 \r\n 70 \r\n 70 \r\n' >"$dir/ZARVONI.CFG"
