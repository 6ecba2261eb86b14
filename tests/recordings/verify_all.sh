#!/bin/sh
# Replays every recorded session of this folder with --verify: each must match its recording
# (a session cut short, up to its last line). A bug found in a recorded session leaves its
# recording here once fixed, and the whole program is held to it from then on.
#
# The sessions: a first start that creates ZARVONI.CFG; a long game through every screen
# (coins, spins, the gamble, the upper reels, the farewell); a change of the settings saved;
# a game in the window with the mouse, ended by closing it; one in the window cut short by a
# kill; a first visit to the page in the browser (its settings changed, a game, full screen
# and F1 on and off the canvas), from the page's own recording in the browser test. Re-record
# one only for a change meant to change what the program shows.
#
# usage: verify_all.sh PROGRAM DIR   (PROGRAM: zarvoni, or zarvoni-headless)
program=$1 dir=$2
if [ -z "$program" ] || [ -z "$dir" ]; then
    echo "usage: $0 PROGRAM DIR" >&2
    exit 2
fi
failed=0 count=0
for file in "$dir"/*.txt; do
    count=$((count + 1))
    case $(basename "$program") in
        zarvoni-headless) said=$("$program" --script "$file" --verify 2>&1 >/dev/null) ;;
        *) said=$("$program" --verify "$file" 2>&1) ;;
    esac
    code=$?
    case "$code:$said" in
        "0:"*"the replay matched the recording"*) echo "ok: $(basename "$file"): ${said##*: }" ;;
        *) echo "FAILED: $(basename "$file"): exit code $code: $said"; failed=1 ;;
    esac
done
[ "$count" -ge 5 ] || { echo "FAILED: only $count recordings in $dir"; failed=1; }
exit $failed
