#!/bin/sh
# The CPU the window program uses while it waits for a key: runs it on a virtual X display
# (no sound card: SDL_AUDIODRIVER=dummy), lets it settle, then measures its user + system
# time from /proc over a stretch of wall time and prints it as a share of one core.
#
# usage: bench/idle_cpu.sh [PROGRAM] [SECONDS]
#   PROGRAM  the window program (default: build/bin/zarvoni beside this script's folder)
#   SECONDS  how long to measure (default 10)
# The program runs from a temporary copy with its data files and a default configuration
# file; Esc ends it afterwards. If it ends by itself before the measurement, the figure is
# over its whole run instead (and says so).

if [ "$1" = "--inside" ]; then
    program=$2 seconds=$3 settle=$4 work=$5
    "$program" >"$work/stdout.txt" 2>"$work/stderr.txt" &
    pid=$!
    hz=$(getconf CLK_TCK)
    cpu() { sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null | awk '{print $12 + $13}'; }
    started=$(date +%s.%N)
    last=0
    # Settle: the window appears and the start-up (pictures, curtain) reaches its key wait.
    end=$(echo "$started + $settle" | bc)
    while kill -0 "$pid" 2>/dev/null && [ "$(echo "$(date +%s.%N) < $end" | bc)" = 1 ]; do
        last=$(cpu)
        sleep 0.1
    done
    if ! kill -0 "$pid" 2>/dev/null; then
        finished=$(date +%s.%N)
        echo "the program ended by itself before the measurement; over its whole run of" \
            "$(echo "$finished - $started" | bc) s it used $(echo "scale=3; $last / $hz" | bc) s of CPU" \
            "($(echo "scale=2; 100 * $last / $hz / ($finished - $started)" | bc) % of one core)"
        wait "$pid"
        exit 0
    fi
    t0=$(date +%s.%N)
    c0=$(cpu)
    sleep "$seconds"
    t1=$(date +%s.%N)
    c1=$(cpu)
    if [ -z "$c1" ]; then
        echo "the program ended during the measurement"
        exit 1
    fi
    echo "idle at a key poll: $(echo "scale=3; ($c1 - $c0) / $hz" | bc) s of CPU in" \
        "$(echo "scale=2; $t1 - $t0" | bc) s = $(echo "scale=2; 100 * ($c1 - $c0) / $hz / ($t1 - $t0)" | bc) % of one core"
    for i in 1 2 3 4 5 6 7 8 9 10; do
        kill -0 "$pid" 2>/dev/null || break
        window=$(xdotool search --name '^Zarvoni$' 2>/dev/null | head -n 1)
        [ -n "$window" ] && xdotool windowfocus "$window" 2>/dev/null
        xdotool key Escape 2>/dev/null
        sleep 1
    done
    kill "$pid" 2>/dev/null
    wait "$pid"
    exit 0
fi

here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/bin/zarvoni}
seconds=${2:-10}
settle=${IDLE_SETTLE_S:-8}
for tool in xvfb-run xdotool bc; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed" >&2; exit 2; }
done
[ -x "$program" ] || { echo "no program at $program" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/" || exit 1
for f in "$(dirname "$program")"/ZARVONI.*; do
    case "$f" in *.CFG) ;; *) cp "$f" "$work/" || exit 1 ;; esac
done
printf 'V4.0\r\n 100 \r\n 800 \r\n 70 \r\n 70 \r\n' >"$work/ZARVONI.CFG"
mkdir -p "$work/home"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1024x768x24" \
    sh "$here/idle_cpu.sh" --inside "$work/$(basename "$program")" "$seconds" "$settle" "$work"
