#!/bin/sh
# The headless driver's peak memory (resident set) over a long key script: a whole session
# of N presses of Enter (the creation prompt, then new games, spins and the gamble's stop, as
# the coins run out and the menu starts the next game), without and with --tones.
#
# usage: bench/headless_memory.sh [DRIVER] [PRESSES...]
#   DRIVER   the headless driver (default: build/bin/zarvoni-headless beside this folder)
#   PRESSES  the script lengths to measure (default: 1000 50000)
driver=${1:-$(dirname "$0")/../build/bin/zarvoni-headless}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] || set -- 1000 50000
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cp "$driver" "$(dirname "$driver")"/ZARVONI.O* "$work/" || exit 1
for presses in "$@"; do
    awk -v n="$presses" 'BEGIN { print "idle\nkey enter\nwait 20\nidle"; for (i = 0; i < n; i++) print "key enter\nwait 0.01\nidle" }' \
        >"$work/script.txt"
    for tones in no yes; do
        rm -f "$work/ZARVONI.CFG"
        set -- --script "$work/script.txt"
        [ "$tones" = yes ] && set -- "$@" --tones "$work/tones.txt"
        /usr/bin/time -f "%M %e" -o "$work/time.txt" "$work/zarvoni-headless" "$@" >/dev/null 2>&1
        read -r kb seconds <<EOT
$(tail -n 1 "$work/time.txt")
EOT
        printf "%6d presses, tones %-3s: peak RSS %6.1f MB, %s s\n" "$presses" "$tones" "$(echo "$kb / 1024" | bc -l)" "$seconds"
    done
done
