#!/bin/sh
# Recordings end to end under a virtual X display (see recording_e2e.py).
# usage: recording_e2e.sh WINDOW_PROGRAM HEADLESS_PROGRAM WORK_DIR
# Exit code 77: the tools for a virtual display are missing (skipped).
for tool in xvfb-run xdotool /usr/bin/python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is not installed"
        exit 77
    fi
done
rm -rf "$3"
mkdir -p "$3" || exit 1
# No sound card on a test machine: the speaker keeps time on the clock.
SDL_AUDIODRIVER=dummy exec xvfb-run -a -s "-screen 0 1024x768x24" /usr/bin/python3 "$(dirname "$0")/recording_e2e.py" "$1" "$2" "$3"
