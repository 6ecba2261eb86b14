#!/bin/sh
# The window program's command line end to end: every bad option is refused with its
# one-line message and exit code 2 before any window opens (the refusals run with no display
# at all), --help and --version answer without a window, and each window option shows its
# effect on the window under a virtual X display, whose geometry xdotool reads. Then the
# remembered options and the port's own keys (volume, screenshot) as a player uses them.
#
# usage: command_line_e2e.sh PROGRAM WORK_DIR
# Exit code 77: the tools for a virtual display are missing (skipped).

failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}

if [ "$1" = "--inside" ]; then
    # Under xvfb-run: args | expected width x height of the window's inside.
    program=$2 work=$3
    # A window manager of the EWMH kind, as every desktop has: it carries out full screen.
    # Its own font would need the X server to have Helvetica; the server's built-in fixed
    # font is there on every machine.
    evilwm -fn fixed >/dev/null 2>&1 &
    wm=$!
    sleep 0.5
    start() {  # ARGS...: starts the program, waits for its window
        "$program" "$@" >"$work/stdout.txt" 2>"$work/stderr.txt" &
        pid=$!
        window=''
        for _ in $(seq 1 100); do
            window=$(xdotool search --name '^Zarvoni$' 2>/dev/null | head -n 1)
            [ -n "$window" ] && break
            sleep 0.1
        done
        # The window may be made anew once its renderer is chosen, and a full-screen switch
        # and the placement settle within moments: look again after them.
        sleep 1.5
        window=$(xdotool search --name '^Zarvoni$' 2>/dev/null | head -n 1)
        [ -n "$window" ] || fail "zarvoni $*: no window"
    }
    size() { eval "$(xdotool getwindowgeometry --shell "$window")"; echo "${WIDTH}x${HEIGHT}"; }
    title() { xprop -id "$window" _NET_WM_NAME | sed 's/^[^"]*"//; s/"$//'; }
    finish() {  # an interrupt ends the run through the program's normal exit, with code 0
        kill -TERM "$pid" 2>/dev/null
        wait "$pid"
        code=$?
        [ "$code" = 0 ] || fail "exit code $code, expected 0"
    }
    while IFS='|' read -r args expected; do
        [ -z "$args$expected" ] && continue
        # shellcheck disable=SC2086 # the options are words
        start $args
        [ "$(size)" = "$expected" ] || fail "zarvoni $args: window $(size), expected $expected"
        finish
    done <<CASES
|960x720
--window|960x720
--scale 1|640x480
--scale=2|1280x960
--scale 3|1920x1440
--scale 8|1920x1440
--fullscreen|2000x1600
--fullscreen --window|960x720
--window --fullscreen --scale 1|2000x1600
--volume 0 --scale 1|640x480
CASES

    # The remembered options: a run's changes are kept, a command-line option holds for its
    # run alone, a damaged file is ignored and left as it is; the port's own keys.
    conf="$XDG_CONFIG_HOME/zarvoni/window.conf"
    rm -rf "$XDG_CONFIG_HOME/zarvoni"
    start --scale 1
    xdotool windowsize "$window" 800 600
    xdotool windowfocus "$window"
    xdotool key ctrl+minus
    sleep 0.3
    [ "$(title)" = "Zarvoni - volume 90 % (no sound device)" ] || fail "after Ctrl+Minus the title is '$(title)'"
    xdotool key Print
    sleep 0.5
    shot=$(ls "$HOME"/zarvoni-*.png 2>/dev/null | head -n 1)
    [ "$(title)" = "Zarvoni - screenshot saved as $shot" ] || fail "after PrintScreen the title is '$(title)'"
    # The emulated screen at its own size (the window is 800 x 600 now).
    case $(identify -format %wx%h "$shot" 2>/dev/null) in
        720x400 | 640x480) ;;
        *) fail "the screenshot $shot is not of the emulated screen at its own size" ;;
    esac
    finish
    grep -qx 'width = 800' "$conf" && grep -qx 'height = 600' "$conf" && grep -qx 'volume = 90' "$conf" ||
        fail "the run's size and volume were not remembered: $(cat "$conf" 2>/dev/null)"
    start
    [ "$(size)" = 800x600 ] || fail "the remembered size is not used: $(size)"
    finish
    start --scale 1 --volume 20
    [ "$(size)" = 640x480 ] || fail "--scale 1 over a remembered size: $(size)"
    xdotool windowfocus "$window"
    xdotool key ctrl+plus
    sleep 0.3
    [ "$(title)" = "Zarvoni - volume 30 % (no sound device)" ] || fail "--volume 20 and Ctrl+Plus: the title is '$(title)'"
    finish
    grep -qx 'width = 800' "$conf" && grep -qx 'volume = 30' "$conf" ||
        fail "--scale held beyond its run, or the volume changed in it was lost: $(cat "$conf")"
    # The language: the command line's is remembered, and the next run speaks it too.
    start --scale 1 --language en
    finish
    grep -qx 'language = en' "$conf" || fail "--language en was not remembered: $(cat "$conf")"
    grep -q 'Thank you for playing Zarvoni.' "$work/stdout.txt" || fail "--language en: the run ended with '$(cat "$work/stdout.txt")'"
    start --scale 1
    finish
    grep -q 'Thank you for playing Zarvoni.' "$work/stdout.txt" || fail "the remembered English was not spoken: '$(cat "$work/stdout.txt")'"
    start --scale 1 --language=el
    finish
    grep -q 'Ευχαριστώ που χρησιμοποιείτε το Zarvoni.' "$work/stdout.txt" && grep -qx 'language = el' "$conf" ||
        fail "--language el did not bring the Greek back: $(cat "$work/stdout.txt")"
    printf 'volume = loud\n' >"$conf"
    start
    [ "$(size)" = 960x720 ] || fail "a damaged options file was not ignored: $(size)"
    finish
    [ "$(cat "$work/stderr.txt")" = "zarvoni: ignoring the damaged options file $conf (line 1: 'loud' is no value for volume), left as it is" ] ||
        fail "a damaged options file: '$(cat "$work/stderr.txt")'"
    [ "$(cat "$conf")" = 'volume = loud' ] || fail "a damaged options file was written over"

    kill "$wm" 2>/dev/null
    exit $failed
fi

program=$1 work=$2
if [ -z "$program" ] || [ -z "$work" ]; then
    echo "usage: $0 PROGRAM WORK_DIR" >&2
    exit 2
fi

rm -rf "$work"
mkdir -p "$work/home" || exit 1
sh "$(dirname "$0")/../../scripts/program-dir.sh" "$program" "$work/run" || exit 1
run="$work/run/$(basename "$program")"
# The player's own settings stay out of reach of the test, and the test's out of the player's.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"

# Without any display: a window that tried to open would fail with exit code 1.
while IFS='|' read -r args message; do
    [ -z "$args" ] && continue
    # shellcheck disable=SC2086
    DISPLAY='' WAYLAND_DISPLAY='' SDL_VIDEODRIVER=x11 timeout 20 "$run" $args >"$work/out.txt" 2>"$work/err.txt"
    code=$?
    [ "$code" = 2 ] || fail "zarvoni $args: exit code $code, expected 2"
    [ "$(cat "$work/err.txt")" = "$message" ] || fail "zarvoni $args: said '$(cat "$work/err.txt")', expected '$message'"
    [ -s "$work/out.txt" ] && fail "zarvoni $args: wrote to standard output"
done <<CASES
--foo|zarvoni: unknown option '--foo' (try 'zarvoni --help')
-f|zarvoni: unknown option '-f' (try 'zarvoni --help')
extra|zarvoni: unexpected argument 'extra' (try 'zarvoni --help')
--window=no|zarvoni: option '--window' takes no value (try 'zarvoni --help')
--scale|zarvoni: option '--scale' needs a value (try 'zarvoni --help')
--scale 0|zarvoni: option '--scale' needs a whole number from 1 to 8, not '0' (try 'zarvoni --help')
--scale two|zarvoni: option '--scale' needs a whole number from 1 to 8, not 'two' (try 'zarvoni --help')
--volume 101|zarvoni: option '--volume' needs a whole number from 0 to 100, not '101' (try 'zarvoni --help')
--volume=-5|zarvoni: option '--volume' needs a whole number from 0 to 100, not '-5' (try 'zarvoni --help')
--fullscreen --volume|zarvoni: option '--volume' needs a value (try 'zarvoni --help')
--language de|zarvoni: option '--language' needs el or en, not 'de' (try 'zarvoni --help')
CASES

# --help and --version answer on standard output with exit code 0, and need no display.
for args in --help -h --version; do
    DISPLAY='' WAYLAND_DISPLAY='' SDL_VIDEODRIVER=x11 timeout 20 "$run" $args >"$work/out.txt" 2>"$work/err.txt"
    code=$?
    [ "$code" = 0 ] || fail "zarvoni $args: exit code $code, expected 0"
    [ -s "$work/err.txt" ] && fail "zarvoni $args: wrote to standard error: $(cat "$work/err.txt")"
    case $args in
        --version) grep -qx 'zarvoni [0-9][0-9.]*' "$work/out.txt" || fail "zarvoni --version: $(cat "$work/out.txt")" ;;
        *) for option in --help --version --fullscreen --window '--scale N' '--volume N' '--language CODE'; do
               grep -q -- "^ .*$option  *[a-z]" "$work/out.txt" || fail "zarvoni $args: no line for $option"
           done ;;
    esac
done

for tool in xvfb-run xdotool evilwm xprop identify; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        [ "$failed" = 0 ] && echo "SKIPPED (window cases): $tool is not installed" && exit 77
        exit 1
    fi
done
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 2000x1600x24" sh "$0" --inside "$run" "$work" || failed=1
[ "$failed" = 0 ] && echo "ok: every refusal, --help, --version and the window options"
exit $failed
