#!/bin/sh
# The .deb end to end, as a player on a shared machine meets it: builds the package with
# CPack, installs it with dpkg, and plays the installed game twice as a new ordinary user on
# a virtual X display. The first start must create that user's own ZARVONI.CFG (Enter
# answers the question), a limit saved in the settings dialog must show in the dialog at the
# next start, the self-check must say " Ok." both times, and nothing may be written outside
# the user's home. At the end the package and the user are removed again.
#
# usage: package_e2e.sh BUILD_DIR WORK_DIR
# Needs root (dpkg, useradd): exit code 77 (skipped) without it or without the tools. One run
# at a time on a machine; another waits for the lock.

# ---- inside xvfb-run: the two starts of the game as the user --------------------------------
if [ "$1" = --inside ]; then
    work=$2 user=$3 home=$4 launcher=$5
    game_pid=
    trap '[ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null' EXIT
    # start RUN: the installed game as the user, with nothing of root's environment.
    start() {
        runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" \
            PATH=/usr/local/bin:/usr/bin:/bin:/usr/games DISPLAY="$DISPLAY" SDL_AUDIODRIVER=dummy \
            "$launcher" >"$work/$1.out" 2>"$work/$1.err" &
        game_pid=$!
        i=0
        while [ $i -lt 150 ]; do
            window=$(xdotool search --class '^zarvoni$' 2>/dev/null | head -n 1)
            [ -n "$window" ] && return 0
            kill -0 "$game_pid" 2>/dev/null || return 1
            sleep 0.2
            i=$((i + 1))
        done
        return 1
    }
    press() {  # press KEY...: each to the game's window, half a second apart
        for k in "$@"; do
            xdotool windowfocus "$window" 2>/dev/null
            xdotool key --window "$window" "$k" 2>/dev/null
            sleep 0.5
        done
    }
    # shot NAME: the dialog's row of the end-coins limit (text row 12 of 25), its pixels in
    # NAME-row.rgb.
    shot() {
        sleep 1
        import -window "$window" "$work/$1.png" 2>/dev/null || return 1
        h=$(identify -format %h "$work/$1.png")
        convert "$work/$1.png" -crop "x$((h * 3 / 100))+0+$((h * 447 / 1000))" +repage "rgb:$work/$1-row.rgb"
    }
    # stop RUN: Esc until the game ends (the dialog, then the menu); its exit code to RUN.code.
    stop() {
        i=0
        while kill -0 "$game_pid" 2>/dev/null && [ $i -lt 60 ]; do
            press Escape
            i=$((i + 1))
        done
        wait "$game_pid"
        echo $? >"$work/$1.code"
        game_pid=
    }
    # The title picture and the opening curtain take a few seconds before the menu.
    menu_wait() {
        i=0
        while [ ! -f "$home/.local/share/zarvoni/ZARVONI.CFG" ] && [ $i -lt 100 ]; do sleep 0.2; i=$((i + 1)); done
        sleep 9
    }

    # First start: Enter creates ZARVONI.CFG; the settings dialog at its defaults, then 1234
    # coins as the end, saved; the dialog opened again shows them.
    start first || exit 0
    xprop -id "$window" WM_CLASS _NET_WM_ICON 2>/dev/null | head -c 200 >"$work/window-properties.txt"
    sleep 2
    press Return
    menu_wait
    press Down Return
    shot defaults
    press Return BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace 1 2 3 4 Return Return Return
    press Return
    press Down Return
    shot saved
    stop first

    # Second start: no question; the dialog shows the saved limit.
    start second || exit 0
    menu_wait
    press Down Return
    shot again
    stop second
    exit 0
fi

# ---- outside: the package, the user, the checks ----------------------------------------------
build=$1 work=$2
if [ -z "$build" ] || [ -z "$work" ]; then
    echo "usage: $0 BUILD_DIR WORK_DIR" >&2
    exit 2
fi
if [ "$(id -u)" != 0 ]; then
    echo "SKIPPED: installing a package and adding a user need root"
    exit 77
fi
for tool in cpack dpkg useradd userdel runuser getent flock xvfb-run xdotool xprop import convert identify cmp find; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is not installed"
        exit 77
    fi
done

rm -rf "$work"
mkdir -p "$work" || exit 1
log=$work/log.txt
: >"$log"
failed=0
fail() {
    echo "FAILED: $*" | tee -a "$log"
    failed=1
}

lockdir=/run/lock
[ -d "$lockdir" ] || lockdir=/tmp
exec 9>"$lockdir/zarvoni-package-test.lock" || exit 1
flock -w 480 9 || { echo "another package test held the lock for 8 minutes"; exit 1; }

user=zvt$$
installed=no
cleanup() {
    [ "$installed" = yes ] && dpkg -r zarvoni >>"$log" 2>&1
    id "$user" >/dev/null 2>&1 && userdel -r "$user" >>"$log" 2>&1
}
trap cleanup EXIT
trap 'exit 1' INT TERM

abort() {
    cat "$log"
    echo "FAILED: $*"
    exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >>"$log" 2>&1 || abort "cpack"
deb=$(ls "$work"/package/zarvoni_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || abort "cpack made no .deb"
echo "package: $(basename "$deb"), $(wc -c <"$deb") bytes"

# dpkg refuses while apt or another dpkg holds its own lock: wait for it.
tries=0
until dpkg -i "$deb" >>"$log" 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -lt 60 ] || abort "dpkg -i"
    sleep 2
done
installed=yes
launcher=$(dpkg -L zarvoni | grep '/games/zarvoni$')
[ -x "$launcher" ] || abort "the package has no launcher in games/"

# The desktop's own files, as the desktop's tools read them.
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$(dpkg -L zarvoni | grep '\.desktop$')" >>"$log" 2>&1 || fail "desktop entry"
fi
if command -v appstreamcli >/dev/null 2>&1; then
    appstreamcli validate --no-net "$(dpkg -L zarvoni | grep '\.metainfo\.xml$')" >>"$log" 2>&1 || fail "AppStream metainfo"
fi

if ! useradd -m -s /bin/sh "$user" >>"$log" 2>&1; then
    cat "$log"
    echo "SKIPPED: this machine does not let root add a user"
    exit 77
fi
home=$(getent passwd "$user" | cut -d: -f6)
uid=$(id -u "$user")
own=$home/.local/share/zarvoni
touch "$work/started"

xvfb-run -a -s "-screen 0 1024x768x24 -ac" sh "$0" --inside "$work" "$user" "$home" "$launcher" >>"$log" 2>&1

for run in first second; do
    code=$(cat "$work/$run.code" 2>/dev/null)
    [ "$code" = 0 ] || fail "$run start: exit code ${code:-none}, expected 0"
    grep -q "Τέλος ... Ok\.$" "$work/$run.out" 2>/dev/null || fail "$run start: the self-check did not say \" Ok.\""
done
grep -q 'WM_CLASS(STRING) = "zarvoni", "zarvoni"' "$work/window-properties.txt" ||
    fail "the window is not known to the task bar as zarvoni: $(cat "$work/window-properties.txt")"
grep -q 'Icon (32 x 32)' "$work/window-properties.txt" || fail "the window has no 32 x 32 icon"
grep -q "Δεν υπάρχει ... Δημειουργεία νέου\." "$work/first.out" 2>/dev/null ||
    fail "first start: no question to create ZARVONI.CFG"
grep -q "Configuration αρχείου ...Ok\.$" "$work/second.out" 2>/dev/null ||
    fail "second start: ZARVONI.CFG was not read"
printf 'V4.0\r\n 100 \r\n 1234 \r\n 70 \r\n 70 \r\n' >"$work/expected.cfg"
cmp -s "$work/expected.cfg" "$own/ZARVONI.CFG" || fail "the user's ZARVONI.CFG does not hold the saved limit"
[ "$(stat -c %u "$own/ZARVONI.CFG" 2>/dev/null)" = "$uid" ] || fail "ZARVONI.CFG is not the user's"
if [ ! -s "$work/saved-row.rgb" ] || ! cmp -s "$work/saved-row.rgb" "$work/again-row.rgb"; then
    fail "the dialog at the second start does not show the limit saved at the first"
fi
if cmp -s "$work/defaults-row.rgb" "$work/saved-row.rgb"; then
    fail "the dialog showed the same before and after saving"
fi

# Whatever the user's programs made or changed outside the home: files of the user's own,
# and files anyone may write changed since the start. /proc and /sys are not files.
find / \( -path /proc -o -path /sys -o -path "$home" \) -prune -o \
    \( -user "$uid" -o \( -type f -perm -o+w -newer "$work/started" \) \) -print >"$work/outside.txt" 2>/dev/null
if [ -s "$work/outside.txt" ]; then
    fail "written outside the user's home: $(head -n 5 "$work/outside.txt" | tr '\n' ' ')"
fi

if [ "$failed" != 0 ]; then
    echo "---- log"
    cat "$log"
    for f in first.out first.err second.out second.err; do
        echo "---- $f"
        cat "$work/$f" 2>/dev/null
    done
    exit 1
fi
echo "ok: installed with dpkg, played twice as $user, ZARVONI.CFG of the user's own, the saved limit in force, self-check Ok., nothing written outside the home"
exit 0
