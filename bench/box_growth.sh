#!/bin/sh
# How long the growth of a framed window takes in the window program: the help box that F1
# opens at the main menu grows in steps, each followed by a wait of 10 counted retrace
# groups (275 line retraces at 31.469 kHz: 8.74 ms). Runs the program on a virtual X display
# under gdb, which notes the time when the frame drawer starts a growing frame and when it
# returns (two stops, outside the growth), and prints each growth's steps and time. The
# window runs the program on its own clock and makes up for the time gdb's stop takes; in a
# run of port polls it may be up to a frame (14.3 ms) ahead of the host when the drawer
# returns, so a growth shows between 85 % and 100 % of its counted time.
#
# usage: bench/box_growth.sh [PROGRAM]
#   PROGRAM  the window program (default: build/bin/zarvoni beside this script's folder)
# Needs gdb (with its Python), xvfb-run and xdotool; the program needs its debugging
# information (the default RelWithDebInfo build has it).

if [ "$1" = "--inside" ]; then
    program=$2 work=$3
    gdb -q -batch -x "$work/growth.py" --args "$program" >"$work/gdb.txt" 2>&1 &
    gdbpid=$!
    window=''
    for _ in $(seq 1 300); do
        window=$(xdotool search --name '^Zarvoni$' 2>/dev/null | head -n 1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    # The start-up reaches the main menu; then F1 opens the help, Esc closes it, three times.
    sleep "${GROWTH_SETTLE_S:-10}"
    for _ in 1 2 3; do
        window=$(xdotool search --name '^Zarvoni$' 2>/dev/null | head -n 1)
        xdotool windowfocus "$window" 2>/dev/null
        xdotool key F1
        sleep 1.5
        xdotool key Escape
        sleep 1
    done
    xdotool key Escape
    sleep 2
    kill "$gdbpid" 2>/dev/null
    wait "$gdbpid" 2>/dev/null
    exit 0
fi

here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/bin/zarvoni}
for tool in gdb xvfb-run xdotool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed" >&2; exit 2; }
done
[ -x "$program" ] || { echo "no program at $program" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sh "$here/../scripts/program-dir.sh" "$program" "$work" || exit 1
mkdir -p "$work/home"
cat >"$work/growth.py" <<PY
import gdb, time

out = open("$work/growths.txt", "a", buffering=1)

def growth_steps(top, left, bottom, right):
    # The frame drawer's growth: from the centre outwards, the longer side by its ratio.
    t, l, b, r = top + 1, left + 1, bottom - 1, right - 1
    w, h = r - l + 1, b - t + 1
    if w <= 0 or h <= 0:
        return 1
    ct, cb, cl, cr = t + h // 2, b - h // 2, l + w // 2, r - w // 2
    rs = cs = 1
    if w < h:
        rs = max(1, (w // 2 + h) // w)
    else:
        cs = max(1, (h // 2 + w) // h)
    n = 0
    while True:
        ct, cb, cl, cr = max(t, ct - rs), min(b, cb + rs), max(l, cl - cs), min(r, cr + cs)
        n += 1
        if (ct, cb, cl, cr) == (t, b, l, r):
            return n

class Returned(gdb.FinishBreakpoint):
    def __init__(self, frame, started, steps, box):
        super().__init__(frame, internal=True)
        self.silent = True
        self.started, self.steps, self.box = started, steps, box
    def stop(self):
        took = time.monotonic() - self.started
        out.write("%s %d %.6f\n" % (self.box, self.steps, took))
        return False
    def out_of_scope(self):
        pass

class Entered(gdb.Breakpoint):
    def stop(self):
        # The clock starts as the program stops here: the window keeps the program's own
        # timeline and makes up for the time gdb takes.
        started = time.monotonic()
        def value(name):
            # The frame's corners as arguments of their own, or in one rectangle.
            try:
                return int(gdb.parse_and_eval(name))
            except gdb.error:
                return int(gdb.parse_and_eval("outer." + name))
        a = [value(n) for n in ("top", "left", "bottom", "right")] + [int(gdb.parse_and_eval("delay"))]
        if a[4] > 0:
            Returned(gdb.newest_frame(), started, growth_steps(*a[:4]), "%d,%d-%d,%d" % tuple(a[:4]))
        return False

gdb.execute("set pagination off")
gdb.execute("handle SIGPIPE nostop noprint pass")
Entered("zarvoni::drawFrame", internal=True)
gdb.execute("run")
PY
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" SDL_AUDIODRIVER=dummy \
    xvfb-run -a -s "-screen 0 1024x768x24" sh "$here/box_growth.sh" --inside "$work/$(basename "$program")" "$work"
if [ ! -s "$work/growths.txt" ]; then
    echo "no growing frame was seen; gdb said:" >&2
    tail -n 20 "$work/gdb.txt" >&2
    exit 1
fi
awk '{ per = $3 / $2 * 1000; printf "frame %s: %d steps in %.2f ms, %.2f ms a step (%.1f %% of 8.74 ms)\n", $1, $2, $3 * 1000, per, 100 * per / 8.738 }' \
    "$work/growths.txt"
