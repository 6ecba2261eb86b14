#!/usr/bin/python3
"""What the page costs: the CPU of the browser's renderer at the main menu and in the gamble,
beside an empty page with one canvas, in one run.

Serves the web build and an empty page on 127.0.0.1, opens each in its own headless Chromium
(chromium-driver) and measures the user + system time of the renderer processes from /proc
over a stretch of wall time, as a share of one core (the scheduler's nanoseconds; the
browser's own interface renderer left out, web_idle_cpu.py). The empty page is measured over
the same stretches as the game, so both browsers are as old. The game: the configuration prompt
answered, the main menu reached, measured; then a game with spins until a win goes to the
gamble (the page names the screen in front of the player), measured while the light runs.
Each measurement waits for the page's steady state first (the module's optimized compile).
bench/window_idle.sh gives the window's figure at the same places.

usage: bench/web_page_cpu.py [SITE_DIR] [SECONDS]
  SITE_DIR  the web build (default: build-web beside this script's folder)
  SECONDS   how long each measurement lasts (default 20)
"""
import os
import shutil
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, '..', 'tests', 'web'))
sys.path.insert(0, here)
import browser_session as session  # noqa: E402  (the server, the browser and the page)
from web_idle_cpu import descendants, thread_ns, used_ns, is_renderer  # noqa: E402

# Some 25 s after the menu is reached the renderer's own background threads work once for a few
# seconds (0.2 to 0.6 % of a core, with or without the service worker): the menu is measured
# after that.
SETTLE_S = 30
EMPTY_PAGE = '<!doctype html><html><body style="margin:0;background:#000"><canvas width="640" height="480"></canvas></body></html>'


SLICE_S = 5


def renderer_shares(drivers, seconds):
    """For each browser, over the same stretch: its renderers' share of a core over the whole
    stretch, and the median of its 5 s slices (the browser's own housekeeping comes in bursts
    now and then)."""
    renderers = [[p for p in descendants(d.service.process.pid) if is_renderer(p)] for d in drivers]
    start, t0 = [thread_ns(ps) for ps in renderers], time.monotonic()
    slices = [[] for _ in drivers]
    for _ in range(max(1, int(seconds // SLICE_S))):
        before, t = [thread_ns(ps) for ps in renderers], time.monotonic()
        time.sleep(SLICE_S)
        for i, ps in enumerate(renderers):
            slices[i].append(100.0 * used_ns(before[i], thread_ns(ps)) / 1e9 / (time.monotonic() - t))
    elapsed = time.monotonic() - t0
    return [(100.0 * used_ns(start[i], thread_ns(ps)) / 1e9 / elapsed, sorted(slices[i])[len(slices[i]) // 2])
            for i, ps in enumerate(renderers)]


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'build-web')
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20.0
    if not os.path.exists(os.path.join(site, 'index.html')):
        print('no web build at %s (make web)' % site)
        return 2
    empty_dir = tempfile.mkdtemp(prefix='zarvoni-empty-')
    with open(os.path.join(empty_dir, 'index.html'), 'w') as f:
        f.write(EMPTY_PAGE)
    game_server, empty_server = session.serve(site), session.serve(empty_dir)
    game = session.open_browser()
    empty = session.open_browser()
    try:
        empty.get('http://127.0.0.1:%d/' % empty_server.server_port)
        game.get('http://127.0.0.1:%d/?silent' % game_server.server_port)
        page = session.Page(game)
        page.wait_idle(30)
        page.press(session.Keys.ENTER)  # creates the configuration; the start-up goes on to the menu
        page.wait_idle(30)
        # The browser compiles the module a second time, optimized, in the background in the
        # first seconds: the measurement waits for the page's steady state.
        time.sleep(SETTLE_S)
        figures = dict(zip(['menu', 'empty page'], renderer_shares([game, empty], seconds)))
        page.press(session.Keys.ENTER)  # a new game
        page.wait_idle()
        page.press(session.Keys.ENTER)  # with 40 coins
        page.wait_idle()
        for _ in range(40):
            if page.js('return Module.zarvoni.controlsShown') == 'gamble':
                break
            page.press(session.Keys.ENTER)
            page.wait_for(lambda: page.js('var z = Module.zarvoni; return z.recording.length == %d && '
                                          '(z.controlsShown == "gamble" || z.keyWaitSince > 0 && '
                                          'performance.now() - z.keyWaitSince > 300)' % page.keys), 45, 'a spin')
        else:
            print('no win went to the gamble in 40 spins')
            return 1
        time.sleep(1)
        figures['gamble'], figures['empty page, again'] = renderer_shares([game, empty], seconds)
        if page.js('return Module.zarvoni.controlsShown') != 'gamble':
            print('the gamble ended during the measurement')
            return 1
        for where in ['empty page', 'menu', 'empty page, again', 'gamble']:
            print('%-17s renderer %.2f %% of one core over %.0f s (median of %d s slices %.2f %%)'
                  % (where, figures[where][0], seconds, SLICE_S, figures[where][1]))
    finally:
        game.quit()
        empty.quit()
        game_server.shutdown()
        empty_server.shutdown()
        shutil.rmtree(empty_dir, ignore_errors=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
