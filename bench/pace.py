#!/usr/bin/python3
"""Whether the window and the page keep the program's time: the time from the title picture to
the main menu, and the length of a spin of the lower reels, on the host's clock against the
program's own.

The window runs under a virtual X display (xvfb-run, keys from xdotool, no sound card) with
ZARVONI_FRAME_LOG set, so it tells each changed picture's moment on the host's clock and on
the program's; the page runs in headless Chromium (chromium-driver), whose canvas is watched
from the page itself. The title is the first picture that then stays for two seconds, the
menu the first after it that stays for one; a spin is the run of pictures after its key,
each within a tenth of a second of the last. The program's figures are the window's program
clock (the same under every rule and backend, as the tests hold); the page's spin is set
against its frame count on the VGA's 70 Hz grid.

usage: bench/pace.py [--runs N] [--window PROGRAM | --no-window] [--page SITE_DIR | --no-page]
  PROGRAM   the window program (default build/bin/zarvoni)
  SITE_DIR  the web build (default build-web)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.join(here, '..')

TITLE_STILL_S = 2.0
MENU_STILL_S = 1.0
SPIN_GAP_S = 0.1
FRAME_HZ = 70.0
PROGRAM_TITLE_S = 3.919  # what the window's program clock gives, for a run of the page alone


def title_and_menu(frames):
    """frames: [(host_s, program_s)] of changed pictures. The indexes of the title and the menu."""
    title = menu = None
    for i in range(len(frames) - 1):
        gap = frames[i + 1][0] - frames[i][0]
        if title is None and gap >= TITLE_STILL_S:
            title = i
        elif title is not None and gap >= MENU_STILL_S:
            menu = i
            break
    if title is not None and menu is None and len(frames) > title + 1:
        menu = len(frames) - 1
    return title, menu


def spin(frames, after_host_s):
    """The first and last index of the pictures of a spin begun after the given moment."""
    first = next((i for i, f in enumerate(frames) if f[0] > after_host_s), None)
    if first is None:
        return None, None
    last = first
    while last + 1 < len(frames) and frames[last + 1][0] - frames[last][0] < SPIN_GAP_S:
        last += 1
    return first, last


def report(label, host_s, program_s):
    print('  %-30s host %7.3f s   program %7.3f s   %+6.2f %%'
          % (label, host_s, program_s, 100.0 * (host_s - program_s) / program_s if program_s else 0.0))


# ---- the window ------------------------------------------------------------------------------

def window_inside(program, runs):
    """Runs under xvfb-run: starts the window program, takes its frame log."""
    results = []
    for run in range(runs):
        work = tempfile.mkdtemp(prefix='zarvoni-pace-')
        try:
            subprocess.run(['sh', os.path.join(root, 'scripts', 'program-dir.sh'), program, work], check=True)
            env = dict(os.environ, ZARVONI_FRAME_LOG='1', HOME=work, XDG_CONFIG_HOME=os.path.join(work, '.config'),
                       SDL_AUDIODRIVER='dummy')
            log = open(os.path.join(work, 'frames.txt'), 'w+')
            game = subprocess.Popen([os.path.join(work, os.path.basename(program))], cwd=work, env=env,
                                    stdout=subprocess.DEVNULL, stderr=log)
            window = None
            for _ in range(100):
                out = subprocess.run(['xdotool', 'search', '--name', '^Zarvoni$'], capture_output=True, text=True)
                if out.stdout.strip():
                    window = out.stdout.split()[0]
                    break
                time.sleep(0.1)

            def frames():
                log.seek(0)
                found = []
                for line in log.read().splitlines():
                    w = line.split()
                    if len(w) == 4 and w[0] == 'zarvoni-frame':
                        found.append((float(w[1]), float(w[2])))
                return found

            def key(name):
                subprocess.run(['xdotool', 'windowfocus', window], capture_output=True)
                subprocess.run(['xdotool', 'key', name], capture_output=True)
                return frames()[-1][0] if frames() else 0.0

            deadline = time.monotonic() + 30
            while time.monotonic() < deadline and title_and_menu(frames())[1] is None:
                time.sleep(0.2)
            time.sleep(MENU_STILL_S + 0.5)
            seen = frames()
            title, menu = title_and_menu(seen)
            # The coins, the game screen, and a spin; its key goes in a second after the last picture.
            for wait_s in (1.0, 2.0):
                key('Return')
                time.sleep(wait_s)
            time.sleep(1.0)
            pressed = frames()[-1][0]
            key('Return')
            time.sleep(6.0)
            game.terminate()
            game.wait(10)
            seen = frames()
            first, last = spin(seen, pressed)
            results.append((seen, title, menu, first, last))
        finally:
            shutil.rmtree(work, ignore_errors=True)
    for n, (seen, title, menu, first, last) in enumerate(results, 1):
        print('window, run %d:' % n)
        if title is None or menu is None:
            print('  the title or the menu was not seen (%d pictures)' % len(seen))
            continue
        report('title picture to the menu', seen[menu][0] - seen[title][0], seen[menu][1] - seen[title][1])
        if first is None or last <= first:
            print('  no spin was seen')
        else:
            report('a spin (%d pictures)' % (last - first + 1), seen[last][0] - seen[first][0], seen[last][1] - seen[first][1])
    return 0


def window(program, runs):
    for tool in ('xvfb-run', 'xdotool'):
        if not shutil.which(tool):
            print('%s is not installed' % tool)
            return 2
    if not os.access(program, os.X_OK):
        print('no program at %s' % program)
        return 2
    out = subprocess.run(['xvfb-run', '-a', '-s', '-screen 0 1024x768x24', sys.executable, os.path.abspath(__file__),
                          '--inside', program, str(runs)], capture_output=True, text=True)
    sys.stdout.write(out.stdout)
    sys.stderr.write(out.stderr)
    # The program's own time from the title to the menu, for the page's figures.
    for line in out.stdout.splitlines():
        if 'title picture to the menu' in line:
            return float(line.split('program')[1].split()[0])
    return None


# ---- the page --------------------------------------------------------------------------------

# Every picture the page puts on the canvas, with the page's time, when it differs from the last.
WATCH = """
var z = Module.zarvoni, shown = z.present;
window.paceFrames = [];
z.present = function(pixels, width, height) {
  shown.apply(this, arguments);
  var c = z.context.getImageData(0, 0, z.canvas.width, z.canvas.height).data, h = 2166136261;
  for (var i = 0; i < c.length; i += 29) h = Math.imul(h ^ c[i], 16777619);
  var last = paceFrames[paceFrames.length - 1];
  if (!last || last[1] != h) paceFrames.push([performance.now() / 1000, h]);
};
"""


def page(site, runs, program_title_s):
    sys.path.insert(0, os.path.join(root, 'tests', 'web'))
    import browser_session as session  # the server, the browser and the page
    if not os.path.exists(os.path.join(site, 'index.html')):
        print('no web build at %s (make web)' % site)
        return 2
    server = session.serve(site)
    try:
        for n in range(1, runs + 1):
            driver = session.open_browser()
            try:
                driver.get('http://127.0.0.1:%d/?silent' % server.server_port)
                p = session.Page(driver)
                p.wait_idle(30)
                p.js(WATCH)
                p.press(session.Keys.ENTER)  # creates the configuration; the start-up goes on
                p.wait_idle(30)
                time.sleep(MENU_STILL_S + 0.5)
                for _ in range(2):
                    p.press(session.Keys.ENTER)
                    p.wait_idle(30)
                pressed = p.js('return performance.now() / 1000')
                p.press(session.Keys.ENTER)
                time.sleep(6.0)
                seen = [(f[0], 0.0) for f in p.js('return paceFrames')]
            finally:
                driver.quit()
            print('page, run %d:' % n)
            title, menu = title_and_menu(seen)
            if title is None or menu is None:
                print('  the title or the menu was not seen (%d pictures)' % len(seen))
                continue
            report('title picture to the menu', seen[menu][0] - seen[title][0], program_title_s)
            first, last = spin(seen, pressed)
            if first is None or last <= first:
                print('  no spin was seen')
            else:
                report('a spin (%d pictures)' % (last - first + 1), seen[last][0] - seen[first][0], (last - first) / FRAME_HZ)
    finally:
        server.shutdown()
    return 0


def main():
    args = sys.argv[1:]
    if args[:1] == ['--inside']:
        return window_inside(args[1], int(args[2]))
    runs, program, site = 3, os.path.join(root, 'build', 'bin', 'zarvoni'), os.path.join(root, 'build-web')
    while args:
        a = args.pop(0)
        if a == '--runs':
            runs = int(args.pop(0))
        elif a == '--window':
            program = args.pop(0)
        elif a == '--no-window':
            program = None
        elif a == '--page':
            site = args.pop(0)
        elif a == '--no-page':
            site = None
        else:
            print(__doc__)
            return 2
    # The program's own time from the title to the menu: the window's program clock, the same
    # under every backend; without a window run, the figure it gives.
    program_title_s = PROGRAM_TITLE_S
    if program:
        program_title_s = window(os.path.abspath(program), runs) or program_title_s
    if site:
        return page(os.path.abspath(site), runs, program_title_s)
    return 0


if __name__ == '__main__':
    sys.exit(main())
