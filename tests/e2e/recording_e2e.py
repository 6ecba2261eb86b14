"""Recordings end to end: the window program records sessions played with xdotool, and the
headless replay of each must match it (--verify exit 0); a recording cut short by killing the
window replays up to its end; a recording made headless plays back in the window and matches.

The player here reads the game from the recording as it is written: every check line says
what the screen's sum and the machine's boxes are, so the driver knows whether a win is
waiting, the upper game runs or the machine is idle, whatever the draws were.

usage (under xvfb-run): recording_e2e.py WINDOW_PROGRAM HEADLESS_PROGRAM WORK_DIR
"""
import os
import shutil
import signal
import subprocess
import sys
import time

window_program, headless_program, work = sys.argv[1:4]


class Failure(Exception):
    pass


def player_environment(run):
    """The window's own options go to the run's directory, not the home of whoever tests."""
    env = dict(os.environ)
    env["XDG_CONFIG_HOME"] = os.path.join(run, "config")
    return env


def prepare(name):
    """A directory with copies of both programs, the data files and a default ZARVONI.CFG."""
    run = os.path.join(work, name)
    shutil.rmtree(run, ignore_errors=True)
    os.makedirs(run)
    source = os.path.dirname(window_program)
    for f in os.listdir(source):
        if f.startswith("ZARVONI.") and f != "ZARVONI.CFG":
            shutil.copy(os.path.join(source, f), run)
    shutil.copy(window_program, run)
    shutil.copy(headless_program, run)
    # The shortest spins the settings allow, so a session reaches its wins sooner, and a gamble
    # limit of 4: the common win of 4 is gambled, and anything more (a doubled 4) is offered
    # for the upper game straight away, so the session needs no lucky stop to get there.
    with open(os.path.join(run, "ZARVONI.CFG"), "wb") as f:
        f.write(b"V4.0\r\n 4 \r\n 800 \r\n 20 \r\n 20 \r\n")
    return run


class Session:
    """The window program recording into run/session.txt, with keys sent by xdotool."""

    def __init__(self, run, *options):
        self.run = run
        self.record = os.path.join(run, "session.txt")
        self.stdout = open(os.path.join(run, "window-stdout.txt"), "wb")
        self.stderr = open(os.path.join(run, "window-stderr.txt"), "wb")
        self.process = subprocess.Popen(
            [os.path.join(run, os.path.basename(window_program)), "--record", self.record, *options],
            stdout=self.stdout, stderr=self.stderr, cwd=run, env=player_environment(run))
        self.window = None
        deadline = time.time() + 20
        while time.time() < deadline and not self.window:
            found = subprocess.run(["xdotool", "search", "--name", "^Zarvoni$"], capture_output=True, text=True)
            if found.stdout.split():
                self.window = found.stdout.split()[0]
            else:
                time.sleep(0.2)
        if not self.window:
            raise Failure("the window did not appear")
        subprocess.run(["xdotool", "windowfocus", self.window], capture_output=True)

    def key(self, name, settle=0.6):
        subprocess.run(["xdotool", "key", "--window", self.window, name], capture_output=True)
        time.sleep(settle)

    def mouse(self, x, y, settle=0.3):
        subprocess.run(["xdotool", "mousemove", "--window", self.window, str(x), str(y)], capture_output=True)
        time.sleep(settle)

    def lines(self):
        with open(self.record, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()

    def checks(self):
        """Every check line as (boxes {'coins', 'win', 'high'}, the screen's sum)."""
        out = []
        for line in self.lines():
            w = line.split()
            if w and w[0] == "check" and "coins" in w:
                out.append(({k: float(w[w.index(k) + 1]) for k in ("coins", "win", "high")}, w[4]))
        return out

    def settled(self, timeout=15):
        """Waits for two new check lines in a row that agree: the machine waits for the player.
        In the gamble the light moves, so there the boxes alone must agree."""
        deadline = time.time() + timeout
        seen = len(self.checks())
        while time.time() < deadline:
            time.sleep(0.3)
            c = self.checks()
            if len(c) >= seen + 2:
                (a, sa), (b, sb) = c[-2], c[-1]
                if a == b and (sa == sb or b["win"] > 0):
                    return b
        c = self.checks()
        return c[-1][0] if c else None

    def finish(self, timeout=30):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise Failure("the window program did not end")


def verify(run, recording, name):
    """The headless replay of the recording; returns its verdict line."""
    out = subprocess.run([os.path.join(run, os.path.basename(headless_program)), "--script", recording, "--verify"],
                         capture_output=True, text=True, cwd=run)
    verdict = out.stderr.strip().splitlines()[-1] if out.stderr.strip() else ""
    if out.returncode != 0:
        raise Failure(f"{name}: the headless replay did not match (exit {out.returncode}): {verdict}")
    return out.stdout, verdict


def play_full_session(name):
    """Start-up, menu, a game with spins and holds, a gamble with '.' and Enter, a win carried up,
    an upper game whose credit is taken, quitting the game, the settings dialog, Esc."""
    run = prepare(name)
    s = Session(run)
    if s.settled(20) is None:
        raise Failure(f"{name}: the menu did not come up")
    # The pointer over the menu: moves the driver's pointer, and a move within one of its
    # pixels is nothing to the program.
    for x, y in ((100, 100), (300, 200), (301, 200)):
        s.mouse(x, y)
    s.key("Return")            # new game
    s.key("Return", 1.5)       # the coins offered
    done = {"hold": False, "dot": False, "enter": False, "up": False, "take": False}
    deadline = time.time() + 240
    while not all(done.values()):
        if time.time() > deadline:
            raise Failure(f"{name}: the session did not reach {[k for k, v in done.items() if not v]}")
        st = s.settled()
        if st is None:
            raise Failure(f"{name}: no check lines")
        if st["high"] > 0:
            # The upper game's stake chooser: one spin, then take what is left.
            if not done["up"]:
                s.key("Return", 1.0)
                done["up"] = True
            else:
                s.key("i", 1.0)
                done["take"] = True
        elif 0 < st["win"] <= 4:
            # The gamble: a stop counts once it moved the win (doubled or lost).
            step = "dot" if not done["dot"] else "enter" if not done["enter"] else "dot"
            s.key("period" if step == "dot" else "Return")
            after = s.settled()
            done[step] = done[step] or (after is not None and after["win"] != st["win"])
        elif st["win"] > 4:
            s.key("Return", 1.5)    # "continue up?": Enter carries the win up
        else:
            if st["coins"] < 2:
                raise Failure(f"{name}: the coins ran out first")
            # Idle: a hold on reel 1 when holds are offered, then a spin.
            s.key("i", 0.3)
            done["hold"] = True
            s.key("Return", 1.0)
    # Back to an idle machine before quitting: a win still waiting is taken, whatever the
    # draws left (the upper game's credit, a win offered for the upper game, a gamble).
    for _ in range(20):
        st = s.settled()
        if st is None or (st["win"] == 0 and st["high"] == 0):
            break
        if st["high"] > 0:
            s.key("i", 1.0)
        elif st["win"] > 4:
            s.key("n", 1.5)        # "continue up?": no, the win goes to the coins
        else:
            s.key("period")
    s.key("Escape")            # the quit question
    s.key("n", 1.5)            # no more: back to the menu
    s.key("Down")
    s.key("Return", 1.5)       # the settings dialog
    s.key("Escape", 1.5)
    s.key("Escape")            # the menu's Esc ends the run
    code = s.finish()
    if code != 0:
        raise Failure(f"{name}: the window program ended with {code}")
    lines = s.lines()
    if not lines or not lines[-1].startswith("end "):
        raise Failure(f"{name}: the recording does not end with its end line")
    screen, verdict = verify(run, s.record, name)
    with open(os.path.join(run, "window-stdout.txt"), encoding="utf-8") as f:
        if f.read() != screen:
            raise Failure(f"{name}: the replay's final screen is not the window's")
    if "matched the recording (" not in verdict:
        raise Failure(f"{name}: unexpected verdict: {verdict}")
    inputs = sum(1 for line in lines if line.startswith("at "))
    if not any(" mouse " in line for line in lines[12:]):
        raise Failure(f"{name}: the pointer's moves are not in the recording")
    print(f"ok: {name}: {inputs} inputs, {len(lines)} lines; {verdict}")


def play_cut_short():
    run = prepare("cut-short")
    s = Session(run)
    s.settled(20)
    s.key("Return")
    s.key("Return", 1.5)
    s.key("Return", 3.0)       # a spin
    s.settled()
    s.process.send_signal(signal.SIGKILL)
    s.process.wait()
    if s.lines()[-1].startswith("end "):
        raise Failure("cut-short: the killed run wrote an end line")
    _, verdict = verify(run, s.record, "cut-short")
    if "cut short" not in verdict:
        raise Failure(f"cut-short: unexpected verdict: {verdict}")
    print(f"ok: cut-short: {verdict}")


def headless_into_window():
    """A session recorded headless, played back in the window at its own pace."""
    run = prepare("headless-made")
    script = os.path.join(run, "script.txt")
    with open(script, "w", encoding="utf-8") as f:
        f.write("key enter\nwait 0.01\nidle\nkey enter\nwait 0.01\nidle\nkey enter\nwait 0.01\nidle\n"
                "key enter\nwait 0.01\nidle\nkey .\nwait 2\nidle\nkey esc\nwait 0.01\nidle\nkey n\n"
                "wait 0.5\nidle\nkey esc\n")
    recording = os.path.join(run, "headless.txt")
    made = subprocess.run([os.path.join(run, os.path.basename(headless_program)), "--script", script,
                           "--record", recording], capture_output=True, text=True, cwd=run)
    if made.returncode != 0:
        raise Failure(f"headless-made: the headless run ended with {made.returncode}: {made.stderr}")
    played = subprocess.run([os.path.join(run, os.path.basename(window_program)), "--replay", recording],
                            capture_output=True, text=True, cwd=run, timeout=120, env=player_environment(run))
    verdict = played.stderr.strip().splitlines()[-1] if played.stderr.strip() else ""
    if played.returncode != 0 or "matched the recording (" not in verdict:
        raise Failure(f"headless-made: the window's replay did not match (exit {played.returncode}): {verdict}")
    if played.stdout != made.stdout:
        raise Failure("headless-made: the window's final screen is not the headless run's")
    print(f"ok: headless-made, replayed in the window: {verdict}")
    # A damaged recording: one line naming its line, exit code 2, before any window opens.
    damaged = os.path.join(run, "damaged.txt")
    with open(recording, encoding="utf-8") as f:
        lines = f.read().splitlines()
    lines[9] = "at 12 0.5 key frobnicate"
    with open(damaged, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    refused = subprocess.run([os.path.join(run, os.path.basename(window_program)), "--replay", damaged],
                             capture_output=True, text=True, cwd=run, timeout=20, env=player_environment(run))
    if refused.returncode != 2 or refused.stderr.count("\n") != 1 or "damaged.txt: line 10: unknown key" not in refused.stderr:
        raise Failure(f"damaged: exit {refused.returncode}, said: {refused.stderr!r}")
    print(f"ok: damaged recording refused: {refused.stderr.strip()}")


try:
    play_full_session("session-1")
    play_full_session("session-2")
    play_cut_short()
    headless_into_window()
except Failure as e:
    print(f"FAILED: {e}")
    sys.exit(1)
