#!/bin/sh
# The installed launcher's own rules, without a window: a fake installation in a scratch
# directory whose "program" only reports how it was started. Each case starts from a fresh
# home.
#
# usage: launcher_test.sh LAUNCHER_TEMPLATE WORK_DIR

template=$1 work=$2
if [ -z "$template" ] || [ -z "$work" ]; then
    echo "usage: $0 LAUNCHER_TEMPLATE WORK_DIR" >&2
    exit 2
fi
rm -rf "$work"
mkdir -p "$work" || exit 1
work=$(cd "$work" && pwd)
failed=0
fail() {
    echo "FAILED: $case: $*"
    failed=1
}

names="ZARVONI.OV1 ZARVONI.OV2 ZARVONI.OV3 ZARVONI.OV4 ZARVONI.OV5 ZARVONI.OV6 ZARVONI.OV7 ZARVONI.OV8
ZARVONI.OV9 ZARVONI.O10 ZARVONI.O11 ZARVONI.O12 ZARVONI.O13 ZARVONI.O14 ZARVONI.O15 ZARVONI.O16 ZARVONI.O17 ZARVONI.OVL"

# A fresh installation (program version V) and a fresh home.
fresh() {
    rm -rf "$work/prefix" "$work/home" "$work/outside"
    mkdir -p "$work/prefix/libexec" "$work/prefix/share" "$work/home" "$work/outside"
    cat >"$work/prefix/libexec/zarvoni" <<EOF
#!/bin/sh
# version $1: a line long enough to hold the self-check's sum at offset 69 and past it, .......
echo "ran \$0 with \$# arguments:" "\$@" >"$work/ran.txt"
EOF
    chmod 755 "$work/prefix/libexec/zarvoni"
    for n in $names; do echo "$n of version $1" >"$work/prefix/share/$n"; done
    sed -e "s|@ZARVONI_INSTALLED_PROGRAM_DIR@|$work/prefix/libexec|" \
        -e "s|@ZARVONI_INSTALLED_DATA_DIR@|$work/prefix/share|" "$template" >"$work/prefix/zarvoni"
    rm -f "$work/ran.txt"
}
own=$work/home/.local/share/zarvoni
launch() {
    env -i HOME="$work/home" PATH=/usr/bin:/bin ${XDG:+XDG_DATA_HOME=$XDG} sh "$work/prefix/zarvoni" "$@" \
        >"$work/stdout.txt" 2>"$work/stderr.txt"
}
same_as_installed() {
    cmp -s "$own/zarvoni" "$work/prefix/libexec/zarvoni" || return 1
    for n in $names; do cmp -s "$own/$n" "$work/prefix/share/$n" || return 1; done
}

case="first start"
fresh 1
launch --scale 2 "two words" || fail "exit code $?: $(cat "$work/stderr.txt")"
same_as_installed || fail "the user's copy is not the installed files"
[ "$(cat "$work/ran.txt" 2>/dev/null)" = "ran $own/zarvoni with 3 arguments: --scale 2 two words" ] ||
    fail "the program was not started from the user's copy with the arguments unchanged: $(cat "$work/ran.txt" 2>/dev/null)"
[ "$(stat -c %a "$own" "$own/zarvoni" "$own/ZARVONI.OVL" | tr '\n' ' ')" = "700 700 600 " ] ||
    fail "the copy is open to others"

case="the same installation again"
printf 'V4.0\r\n' >"$own/ZARVONI.CFG"
printf 'sum' | dd of="$own/zarvoni" bs=1 seek=69 conv=notrunc 2>/dev/null  # the self-check's own rewrite
cp "$own/zarvoni" "$work/accepted"
launch || fail "exit code $?"
cmp -s "$own/zarvoni" "$work/accepted" || fail "the program file the user's self-check rewrote was replaced"
[ -f "$own/ZARVONI.CFG" ] || fail "ZARVONI.CFG is gone"

for changed in libexec/zarvoni share/ZARVONI.O17; do
    case="a new installation (changed $changed)"
    echo "# changed" >>"$work/prefix/$changed"
    launch || fail "exit code $?"
    same_as_installed || fail "a stale copy survived"
    [ "$(cat "$own/ZARVONI.CFG" 2>/dev/null)" = "$(printf 'V4.0\r\n')" ] || fail "ZARVONI.CFG was not kept"
done

case="a link in place of a data file"
fresh 1
launch
echo "someone else's" >"$work/outside/victim"
rm "$own/ZARVONI.OV3"
ln -s "$work/outside/victim" "$own/ZARVONI.OV3"
launch || fail "exit code $?"
[ "$(cat "$work/outside/victim")" = "someone else's" ] || fail "written through the link"
[ -f "$own/ZARVONI.OV3" ] && [ ! -L "$own/ZARVONI.OV3" ] && cmp -s "$own/ZARVONI.OV3" "$work/prefix/share/ZARVONI.OV3" ||
    fail "the link was not replaced by the installed file"

case="a start killed while copying left temporaries"
fresh 1
launch
head -c 4096 /dev/zero >"$own/.new.Ab12Cd"   # where a kill in put() leaves its copy
echo "someone else's" >"$work/outside/victim"
ln -s "$work/outside/victim" "$own/.new.LiNk01"
echo "not a leftover" >"$own/.new.notours"
launch || fail "exit code $?"
[ ! -e "$own/.new.Ab12Cd" ] || fail "the leftover stayed"
[ -L "$own/.new.LiNk01" ] && [ "$(cat "$work/outside/victim")" = "someone else's" ] || fail "a link was followed or removed"
[ -f "$own/.new.notours" ] || fail "a file of another name was removed"
[ -f "$work/ran.txt" ] || fail "the program did not run"

case="the program directory a link"
fresh 1
mkdir -p "$work/home/.local/share"
ln -s "$work/outside" "$own"
if launch; then fail "started anyway"; fi
grep -q "is a link" "$work/stderr.txt" || fail "no clear message: $(cat "$work/stderr.txt")"
[ -z "$(ls -A "$work/outside")" ] || fail "wrote into the link's target: $(ls -A "$work/outside")"
[ ! -f "$work/ran.txt" ] || fail "the program ran"

case="XDG_DATA_HOME"
for XDG in "$work/home/data" "relative/data"; do
    fresh 1
    launch || fail "$XDG: exit code $?"
    expected=$work/home/.local/share/zarvoni
    [ "$XDG" = "${XDG#/}" ] || expected=$XDG/zarvoni
    [ -x "$expected/zarvoni" ] || fail "$XDG: no copy in $expected"
    [ ! -e "$work/prefix/relative" ] && [ ! -e relative ] || fail "$XDG: a relative directory was used"
done
XDG=

[ "$failed" = 0 ] || exit 1
echo "ok: the launcher's copies, renewals, leftovers, links and XDG_DATA_HOME"
