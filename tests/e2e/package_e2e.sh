#!/bin/sh
# The .deb end to end, as a player on a shared machine meets it: builds the package with
# CPack, installs it with dpkg, and plays the installed game twice as a new ordinary user on
# a virtual X display. The first start must create that user's own ZARVONI.CFG (Enter
# answers the question), a limit saved in the settings dialog must show in the dialog at the
# next start, the self-check must say " Ok." both times, and nothing may be written outside
# the user's home. The package must hold the files a `make install` puts under the same
# prefix, its manual page compressed (readable by man) and its copyright file. At the end the
# package is removed, and none of its files may stay; the user goes as well.
#
# All of it happens in a root of the test's own: the machine's root seen through an overlay
# in a mount namespace of the test's, so dpkg, the new user and the game write only into the
# overlay's upper folder. The machine keeps its packages (a zarvoni installed before
# included) and its users; what the game wrote outside the home is what that folder holds,
# whatever else runs on the machine meanwhile.
#
# usage: package_e2e.sh BUILD_DIR WORK_DIR
# Needs root (dpkg, useradd, mounts): exit code 77 (skipped) without it or without the
# tools. One run at a time on a machine; another waits for the lock.

# ---- inside xvfb-run: the two starts of the game as the user --------------------------------
if [ "$1" = --inside ]; then
    work=$2 user=$3 home=$4 launcher=$5 root=$6
    game_pid=
    trap '[ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null' EXIT
    # start RUN: the installed game as the user, with nothing of root's environment, in the
    # test's root (the X server is reached by its abstract socket).
    start() {
        chroot "$root" runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" \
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
        while [ ! -f "$root$home/.local/share/zarvoni/ZARVONI.CFG" ] && [ $i -lt 100 ]; do sleep 0.2; i=$((i + 1)); done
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

# ---- in the test's own mount namespace: its root, the package, the user, the checks --------
if [ "$1" = --private ]; then
    work=$2 deb=$3
    log=$work/log.txt
    failed=0
    fail() {
        echo "FAILED: $*" | tee -a "$log"
        failed=1
    }
    # The machine's root with an upper folder of the test's own over it; the machine's /proc,
    # /sys and /dev as they are; the work folder itself, so the package is there.
    upper=$work/root/upper root=$work/root/merged
    mkdir -p "$upper" "$work/root/scratch" "$root" || exit 1
    if ! mount -t overlay overlay -o "lowerdir=/,upperdir=$upper,workdir=$work/root/scratch" "$root" 2>>"$log"; then
        echo "SKIPPED: this machine does not let root mount an overlay"
        exit 77
    fi
    for d in proc sys dev; do mount --rbind "/$d" "$root/$d" || exit 1; done
    mkdir -p "$root$work" && mount --bind "$work" "$root$work" || exit 1
    in_root() { chroot "$root" "$@"; }

    in_root dpkg -i "$deb" >>"$log" 2>&1 || { cat "$log"; echo "FAILED: dpkg -i"; exit 1; }
    launcher=$(in_root dpkg -L zarvoni | grep '/games/zarvoni$')
    [ -x "$root$launcher" ] || { echo "FAILED: the package has no launcher in games/"; exit 1; }

    # The desktop's own files, as the desktop's tools read them.
    if command -v desktop-file-validate >/dev/null 2>&1; then
        in_root desktop-file-validate "$(in_root dpkg -L zarvoni | grep '\.desktop$')" >>"$log" 2>&1 || fail "desktop entry"
    fi
    if command -v appstreamcli >/dev/null 2>&1; then
        in_root appstreamcli validate --no-net "$(in_root dpkg -L zarvoni | grep '\.metainfo\.xml$')" >>"$log" 2>&1 ||
            fail "AppStream metainfo"
    fi

    # The manual page compressed without a name or time in it (gzip -n: the same bytes at
    # every build), as man reads it; the copyright file in Debian's machine-readable format.
    # A machine that keeps dpkg from installing manuals or documents (path-exclude) is spared
    # these.
    if grep -qs '^path-exclude=/usr/share/\(man\|doc\)' /etc/dpkg/dpkg.cfg.d/*; then
        echo "dpkg leaves out manuals or documents here: their checks are skipped"
    else
        page=$(in_root dpkg -L zarvoni | grep '/man6/zarvoni\.6\.gz$')
        if [ -z "$page" ] || [ ! -f "$root$page" ]; then
            fail "the package has no compressed manual page zarvoni.6.gz"
        else
            [ "$(od -An -tx1 -N8 "$root$page" | tr -d ' ')" = 1f8b080000000000 ] ||
                fail "the manual page's gzip header holds a name or a time: $(od -An -tx1 -N10 "$root$page")"
            if command -v man >/dev/null 2>&1; then
                MANWIDTH=80 man -P cat -l "$root$page" >"$work/manual.txt" 2>>"$log"
            else
                zcat "$root$page" >"$work/manual.txt"
            fi
            grep -q 'zarvoni.*a fruit machine with Greek texts' "$work/manual.txt" || fail "the manual page does not read"
        fi
        copyright=$root/usr/share/doc/zarvoni/copyright
        if [ ! -f "$copyright" ]; then
            fail "the package has no /usr/share/doc/zarvoni/copyright"
        else
            head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
                fail "the copyright file is not in the machine-readable format"
            grep -q '^Files: \*$' "$copyright" && grep -q '^License: ' "$copyright" ||
                fail "the copyright file names no licence for the package's files"
        fi
    fi

    # A new user with an id nobody has had here: no account, and no file of it in the shared
    # temporary folders or the homes (a user removed earlier leaves such files behind); its
    # home a new folder.
    uid=$((40000 + $$ % 20000))
    while getent passwd "$uid" >/dev/null || getent group "$uid" >/dev/null ||
        [ -n "$(find /tmp /var/tmp /home -maxdepth 2 -uid "$uid" -print -quit 2>/dev/null)" ]; do
        uid=$((uid + 1))
    done
    user=zvt$uid home=/home/zvt$uid-$$
    if [ -e "$root$home" ] || ! in_root useradd -m -d "$home" -u "$uid" -U -s /bin/sh "$user" >>"$log" 2>&1; then
        cat "$log"
        echo "SKIPPED: this machine does not let root add a user"
        exit 77
    fi
    own=$root$home/.local/share/zarvoni
    touch "$work/started"

    xvfb-run -a -s "-screen 0 1024x768x24 -ac" sh "$0" --inside "$work" "$user" "$home" "$launcher" "$root" >>"$log" 2>&1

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

    # What was written in the test's root outside the home: files of the user's own, and
    # files anyone may write changed since the start. Only the test writes there.
    find "$upper" \( -path "$upper$home" -o -path "$upper$work" \) -prune -o \
        \( -user "$uid" -o \( -type f -perm -o+w -newer "$work/started" \) \) -print >"$work/outside.txt" 2>/dev/null
    if [ -s "$work/outside.txt" ]; then
        fail "written outside the user's home: $(head -n 5 "$work/outside.txt" | sed "s|^$upper||" | tr '\n' ' ')"
    fi

    # dpkg -r takes every file of the package away again.
    in_root dpkg -L zarvoni | while read -r f; do [ -f "$root$f" ] && echo "$f"; done >"$work/package-files.txt"
    if in_root dpkg -r zarvoni >>"$log" 2>&1; then
        while read -r f; do
            [ -e "$root$f" ] && fail "dpkg -r left $f"
        done <"$work/package-files.txt"
    else
        fail "dpkg -r"
    fi
    echo "$user" >"$work/user.txt"
    exit $failed
fi

# ---- outside: the package, the machine as it was ----------------------------------------------
build=$1 work=$2
if [ -z "$build" ] || [ -z "$work" ]; then
    echo "usage: $0 BUILD_DIR WORK_DIR" >&2
    exit 2
fi
if [ "$(id -u)" != 0 ]; then
    echo "SKIPPED: installing a package and adding a user need root"
    exit 77
fi
for tool in cmake cpack dpkg dpkg-deb tar gzip od useradd runuser getent flock unshare chroot mount \
    xvfb-run xdotool xprop import convert identify cmp find; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is not installed"
        exit 77
    fi
done

lockdir=/run/lock
[ -d "$lockdir" ] || lockdir=/tmp
exec 9>"$lockdir/zarvoni-package-test.lock" || exit 1
flock -w 480 9 || { echo "another package test held the lock for 8 minutes"; exit 1; }

rm -rf "$work"
mkdir -p "$work" || exit 1
log=$work/log.txt
: >"$log"
failed=0
fail() {
    echo "FAILED: $*" | tee -a "$log"
    failed=1
}
abort() {
    cat "$log"
    echo "FAILED: $*"
    exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >>"$log" 2>&1 || abort "cpack"
deb=$(ls "$work"/package/zarvoni_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || abort "cpack made no .deb"
echo "package: $(basename "$deb"), $(wc -c <"$deb") bytes"

# `make install` under the package's prefix puts the same files in place as the package.
DESTDIR="$work/staged" cmake --install "$build" --prefix /usr >>"$log" 2>&1 || abort "cmake --install"
(cd "$work/staged" && find . ! -type d | sed 's|^\./|/|' | sort) >"$work/staged.txt"
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./|/|' | sort >"$work/packaged.txt"
cmp -s "$work/staged.txt" "$work/packaged.txt" ||
    fail "make install and the package differ: $(diff "$work/staged.txt" "$work/packaged.txt" | grep '^[<>]' | tr '\n' ' ')"
# and the Makefile's uninstall takes them all away again.
DESTDIR="$work/staged" sh "$(dirname "$0")/../../scripts/uninstall.sh" "$build" /usr >>"$log" 2>&1 || fail "uninstall.sh"
left=$(cd "$work/staged" && find . ! -type d)
[ -z "$left" ] || fail "uninstalling left $(echo "$left" | tr '\n' ' ')"

# The machine's packages, users and groups before, to hold them to after.
machine() { dpkg-query -W -f '${Package} ${Version} ${Status}\n' 2>/dev/null; getent passwd; getent group; }
machine >"$work/machine-before.txt"
unshare -m sh "$0" --private "$work" "$deb"
code=$?
# The namespace and its mounts went with its last process; the upper folder stays, root's.
rm -rf "$work/root"
[ "$code" = 77 ] && exit 77
[ "$code" = 0 ] || failed=1
machine >"$work/machine-after.txt"
cmp -s "$work/machine-before.txt" "$work/machine-after.txt" ||
    fail "the machine's packages or users changed: $(diff "$work/machine-before.txt" "$work/machine-after.txt" | grep '^[<>]' | head -n 5 | tr '\n' ' ')"

if [ "$failed" != 0 ]; then
    echo "---- log"
    cat "$log"
    for f in first.out first.err second.out second.err; do
        echo "---- $f"
        cat "$work/$f" 2>/dev/null
    done
    exit 1
fi
echo "ok: the files of make install, installed with dpkg in a root of the test's own, manual and copyright in place, played twice as $(cat "$work/user.txt"), ZARVONI.CFG of the user's own, the saved limit in force, self-check Ok., nothing written outside the home, all gone with dpkg -r, the machine's packages and users as they were"
exit 0
