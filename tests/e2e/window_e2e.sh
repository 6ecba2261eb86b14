#!/bin/sh
# The game in its window, end to end: starts the program on a virtual X display, presses Esc
# about once a second until it ends (at the main menu Esc ends the run), takes a screenshot,
# and checks the exit code and the final text screen on standard output.
#
# usage: window_e2e.sh PROGRAM WORK_DIR
# The program runs from a copy in WORK_DIR/run with its data files and a default
# configuration file, so the run does not depend on what an earlier run left beside the
# build's program. Exit code 77: the tools for a virtual display are missing (skipped).

if [ "$1" = "--inside" ]; then
    # Runs under xvfb-run: the program, the keys and the screenshot. With "interrupt" or
    # "close" the program gets no key: Ctrl+C (SIGINT), or the window closed as a window
    # manager closes it (by the program given as $5), ends it while its first question waits.
    program=$2 work=$3 way=${4:-keys} closer=$5
    "$program" >"$work/stdout.txt" 2>"$work/stderr.txt" &
    pid=$!
    if [ "$way" != keys ]; then
        deadline=$(($(date +%s) + 30))
        until xdotool search --name '^Zarvoni$' >/dev/null 2>&1 || [ "$(date +%s)" -ge "$deadline" ]; do sleep 0.2; done
        sleep 2
        if [ "$way" = interrupt ]; then
            kill -INT "$pid" 2>/dev/null
        else
            "$closer" "$(xdotool search --name '^Zarvoni$' | head -n 1)"
        fi
        sleep 5
        kill -9 "$pid" 2>/dev/null && echo "the program did not end on $way" >"$work/timeout.txt"
        wait "$pid"
        echo $? >"$work/exit_code.txt"
        exit 0
    fi
    deadline=$(($(date +%s) + 60))
    shot=no
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$(date +%s)" -ge "$deadline" ]; then
            echo "the program did not end within 60 s" >"$work/timeout.txt"
            kill "$pid" 2>/dev/null
            sleep 2
            kill -9 "$pid" 2>/dev/null
            break
        fi
        window=$(xdotool search --name '^Zarvoni$' 2>/dev/null | head -n 1)
        if [ -n "$window" ]; then
            if [ "$shot" = no ]; then
                sleep 1
                if command -v import >/dev/null 2>&1; then
                    import -window root "$work/window.png" 2>/dev/null
                elif command -v xwd >/dev/null 2>&1 && command -v convert >/dev/null 2>&1; then
                    xwd -root -silent | convert xwd:- "$work/window.png" 2>/dev/null
                fi
                shot=yes
            fi
            xdotool windowfocus "$window" 2>/dev/null
            xdotool key Escape 2>/dev/null
        fi
        sleep 1
    done
    wait "$pid"
    echo $? >"$work/exit_code.txt"
    exit 0
fi

program=$1 work=$2 closer=$3
if [ -z "$program" ] || [ -z "$work" ]; then
    echo "usage: $0 PROGRAM WORK_DIR [CLOSE_WINDOW_PROGRAM]" >&2
    exit 2
fi
for tool in xvfb-run xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is not installed"
        exit 77
    fi
done

program_dir=$(dirname "$program")
rm -rf "$work"
mkdir -p "$work/run" || exit 1
cp "$program" "$work/run/" || exit 1
for f in "$program_dir"/ZARVONI.*; do
    case "$f" in *.CFG) ;; *) cp "$f" "$work/run/" || exit 1 ;; esac
done
# The configuration with its defaults, as the program writes it when asked to create one.
printf 'V4.0\r\n 100 \r\n 800 \r\n 70 \r\n 70 \r\n' >"$work/run/ZARVONI.CFG"

# The window's remembered options of the test's own, apart from the player's.
mkdir -p "$work/home"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
# No sound card on a test machine: the speaker keeps time on the clock.
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1024x768x24" sh "$0" --inside "$work/run/$(basename "$program")" "$work"

# Ctrl+C, or the window closed, while the question whether to create the configuration file
# waits: the box is put back before the farewell, so the terminal shows the start-up log and
# the farewell, and no file is made.
failed=0
ways=interrupt
if [ -n "$closer" ]; then ways="interrupt close"; else echo "note: no window closer, only Ctrl+C is tried"; fi
for way in $ways; do
    ask="$work/ask-$way"
    mkdir -p "$ask/run" || exit 1
    cp "$work/run/"* "$ask/run/" || exit 1
    rm -f "$ask/run/ZARVONI.CFG"
    SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1024x768x24" sh "$0" --inside "$ask/run/$(basename "$program")" "$ask" "$way" "$closer"
    if [ -f "$ask/timeout.txt" ]; then
        cat "$ask/timeout.txt"
        failed=1
    fi
    if [ "$(cat "$ask/exit_code.txt" 2>/dev/null)" != 0 ]; then
        echo "$way at the question: exit code $(cat "$ask/exit_code.txt" 2>/dev/null), expected 0"
        failed=1
    fi
    if ! grep -q "Configuration αρχείου ...Δεν υπάρχει ... *\$" "$ask/stdout.txt" ||
        ! grep -qxF 'Ευχαριστώ που χρησιμοποιείτε το Zarvoni.Ελπίζω να σας άρεσε.' "$ask/stdout.txt" ||
        grep -q 'Ναι\|Να δημειουργήσω' "$ask/stdout.txt"; then
        echo "$way at the question: standard output is not the start-up log and the farewell"
        echo "---- standard output"
        cat "$ask/stdout.txt" 2>/dev/null
        failed=1
    fi
    if [ -e "$ask/run/ZARVONI.CFG" ]; then
        echo "$way at the question created ZARVONI.CFG"
        failed=1
    fi
done

if [ -f "$work/timeout.txt" ]; then
    cat "$work/timeout.txt"
    failed=1
fi
code=$(cat "$work/exit_code.txt" 2>/dev/null)
if [ "$code" != 0 ]; then
    echo "exit code: ${code:-none}, expected 0"
    failed=1
fi
expected='Η κάρτα σου είναι VGA και είναι ό,τι καλύτερο για το Zarvoni V5.0'
if ! grep -qxF "$expected" "$work/stdout.txt" 2>/dev/null; then
    echo "standard output lacks the line: $expected"
    failed=1
fi
if [ "$failed" != 0 ]; then
    echo "---- standard output"
    cat "$work/stdout.txt" 2>/dev/null
    echo "---- standard error"
    cat "$work/stderr.txt" 2>/dev/null
    exit 1
fi
echo "ok: exit code 0, start-up log on standard output; screenshot: $work/window.png"
exit 0
