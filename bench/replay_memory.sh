#!/bin/sh
# A replay's peak memory (resident set) and time for recordings up to the largest a replay
# takes (16 MiB): a session that waits at the menu for HOURS hours, a check every half
# second, recorded by the headless driver and replayed with --verify.
#
# usage: bench/replay_memory.sh [DRIVER] [HOURS...]
#   DRIVER  the headless driver (default: build/bin/zarvoni-headless beside this folder)
#   HOURS   the waits to record (default: 1 11 33; 33 hours make a 16 MB recording)
driver=${1:-$(dirname "$0")/../build/bin/zarvoni-headless}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] || set -- 1 11 33
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cp "$driver" "$(dirname "$driver")"/ZARVONI.O* "$work/" || exit 1
for hours in "$@"; do
    awk -v s="$((hours * 3600))" 'BEGIN { print "key enter\nwait 0.01\nidle\nkey enter";
        for (; s > 86400; s -= 86400) print "wait 86400"; print "wait " s; print "key esc" }' >"$work/script.txt"
    rm -f "$work/ZARVONI.CFG"
    "$work/zarvoni-headless" --script "$work/script.txt" --record "$work/recording.txt" >/dev/null 2>&1
    /usr/bin/time -f "%M %e" -o "$work/time.txt" "$work/zarvoni-headless" --script "$work/recording.txt" --verify >/dev/null 2>"$work/verdict.txt"
    read -r kb seconds <<EOT
$(tail -n 1 "$work/time.txt")
EOT
    printf "%3d hours, recording %5.1f MB: peak RSS %6.1f MB, %s s; %s\n" "$hours" \
        "$(echo "$(wc -c <"$work/recording.txt") / 1000000" | bc -l)" "$(echo "$kb / 1024" | bc -l)" "$seconds" \
        "$(tail -n 1 "$work/verdict.txt" | sed 's/^zarvoni-headless: //')"
done
