#!/bin/sh
# What the window program costs while it waits: its share of one core and its wake-ups a
# second (voluntary and involuntary context switches of all its threads) over a stretch of
# wall time, at the main menu, in the settings dialog (a blinking cursor) and in the gamble
# (the light climbing the ladder), beside the same figures of a minimal SDL2 program that
# waits in SDL_WaitEvent, all in one run on a virtual X display without a sound card.
#
# usage: bench/window_idle.sh [SECONDS] [PROGRAM...]
#   SECONDS  how long each measurement lasts (default 20)
#   PROGRAM  window programs to measure, one after another (default build/bin/zarvoni);
#            give two to set a build before a change beside one after it
# The yardstick is build/tools/zarvoni-sdl-wait (bench/sdl_wait_event.c). Each program runs
# from a temporary copy with its data files and a default configuration file; the gamble is
# reached by spinning until a win starts it: the light moves every 0.15 s, which screenshots
# tell. The run has no sound card: SDL's dummy driver, with which the program keeps time on
# its clock; IDLE_AUDIO_DRIVER=disk gives it SDL's disk driver instead, written to /dev/null
# at a device's pace, so the audio device's own cost is seen as well.

here=$(cd "$(dirname "$0")" && pwd)

measure() {  # PID SECONDS LABEL
    hz=$(getconf CLK_TCK)
    cpu() { sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | awk '{print $12 + $13}'; }
    switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { s += $2 } END { print s + 0 }'; }
    t0=$(date +%s.%N) c0=$(cpu "$1") s0=$(switches "$1")
    sleep "$2"
    t1=$(date +%s.%N) c1=$(cpu "$1") s1=$(switches "$1")
    if [ -z "$c1" ]; then
        printf '%-34s ended during the measurement\n' "$3"
        return
    fi
    echo "$t0 $t1 $c0 $c1 $s0 $s1 $hz" | awk -v label="$3" '{
        s = $2 - $1
        printf "%-34s %6.2f %% of a core  %7.1f wake-ups/s\n", label, 100 * ($4 - $3) / $7 / s, ($6 - $5) / s }'
}

window_of() {  # NAME
    for _ in $(seq 1 200); do
        w=$(xdotool search --name "$1" 2>/dev/null | head -n 1)
        [ -n "$w" ] && { echo "$w"; return; }
        sleep 0.1
    done
}

key() {  # WINDOW KEY...
    w=$1
    shift
    xdotool windowfocus "$w" 2>/dev/null
    xdotool key "$@" 2>/dev/null
}

animating() {  # WINDOW: of six screenshots a quarter of a second apart, four unlike the last
    import -window "$1" "$work/shot0.png" 2>/dev/null
    changes=0
    for i in 1 2 3 4 5; do
        sleep 0.25
        import -window "$1" "$work/shot$i.png" 2>/dev/null
        [ "$(compare -metric AE "$work/shot$((i - 1)).png" "$work/shot$i.png" null: 2>&1)" != 0 ] && changes=$((changes + 1))
    done
    # The light moves every 0.15 s; the game's lamps once a second at most.
    [ "$changes" -ge 4 ]
}

start_game() {  # PROGRAM: starts it, waits for its main menu; sets pid and window
    (cd "$(dirname "$1")" && exec "$1" >/dev/null 2>"$work/stderr.txt") &
    pid=$!
    sleep 1
    window=$(window_of '^Zarvoni$')
    sleep "$settle"
    window=$(window_of '^Zarvoni$')
}

stop_game() {
    kill -TERM "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

if [ "$1" = "--inside" ]; then
    seconds=$2 work=$3 reference=$4
    shift 4
    settle=${IDLE_SETTLE_S:-10}
    "$reference" &
    pid=$!
    window_of '^SDL_WaitEvent$' >/dev/null
    sleep 2
    measure "$pid" "$seconds" "SDL_WaitEvent (the yardstick)"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    n=0
    for program in "$@"; do
        n=$((n + 1))
        start_game "$program"
        measure "$pid" "$seconds" "[$n] main menu"
        # The settings dialog, its first field being edited.
        key "$window" Down Return
        sleep 2
        measure "$pid" "$seconds" "[$n] settings dialog"
        stop_game
        # A new game of 40 coins, spun until a win lets the light climb.
        start_game "$program"
        key "$window" Return
        sleep 1
        key "$window" Return
        sleep 2
        found=no
        for spin in $(seq 1 30); do
            key "$window" Return
            sleep 5
            if animating "$window"; then
                found=yes
                break
            fi
        done
        if [ "$found" = yes ]; then
            measure "$pid" "$seconds" "[$n] gamble (after $spin spins)"
        else
            printf '%-34s no win in 30 spins\n' "[$n] gamble"
        fi
        stop_game
    done
    exit 0
fi

seconds=20
case $1 in [0-9]*) seconds=$1; shift ;; esac
[ $# -gt 0 ] || set -- "$here/../build/bin/zarvoni"
reference=${IDLE_REFERENCE:-$here/../build/tools/zarvoni-sdl-wait}
for tool in xvfb-run xdotool import compare; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed" >&2; exit 2; }
done
[ -x "$reference" ] || { echo "no yardstick at $reference (build the zarvoni-sdl-wait target)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copies=''
n=0
for program in "$@"; do
    [ -x "$program" ] || { echo "no program at $program" >&2; exit 2; }
    n=$((n + 1))
    sh "$here/../scripts/program-dir.sh" "$program" "$work/$n" || exit 1
    echo "[$n] $program"
    copies="$copies $work/$n/$(basename "$program")"
done
mkdir -p "$work/home"
# shellcheck disable=SC2086 # the copies are words
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" SDL_AUDIODRIVER=${IDLE_AUDIO_DRIVER:-dummy} SDL_DISKAUDIOFILE=/dev/null \
    xvfb-run -a -s "-screen 0 1024x768x24" sh "$here/window_idle.sh" --inside "$seconds" "$work" "$reference" $copies
