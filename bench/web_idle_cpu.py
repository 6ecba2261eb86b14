#!/usr/bin/python3
"""The CPU the browser's renderer process uses while the game waits at the main menu.

Serves the web build on 127.0.0.1, opens it in headless Chromium (chromium-driver), answers
the configuration prompt with Enter, lets the start-up reach the menu, then measures the user
+ system time of the renderer processes (and of the whole browser) from /proc over a stretch
of wall time, and prints it as a share of one core. The bench/idle_cpu.sh figure is the
window's at the same place.

usage: bench/web_idle_cpu.py [SITE_DIR] [SECONDS] [--silent]
  SITE_DIR  the web build (default: build-web beside this script's folder)
  SECONDS   how long to measure (default 20)
  --silent  without sound (index.html?silent); by default the first key starts the audio
            output, as for a player (the page stops it again while a prompt waits quietly)
"""
import os
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, '..', 'tests', 'web'))
import browser_session as session  # noqa: E402  (the server, the browser and the page)

def descendants(root):
    children = {}
    for pid in filter(str.isdigit, os.listdir('/proc')):
        try:
            with open('/proc/%s/stat' % pid) as f:
                parent = int(f.read().rsplit(')', 1)[1].split()[1])
        except OSError:
            continue
        children.setdefault(parent, []).append(int(pid))
    found, todo = [], [root]
    while todo:
        p = todo.pop()
        for c in children.get(p, []):
            found.append(c)
            todo.append(c)
    return found


def thread_ns(pids):
    """Each thread's time on a core so far, in nanoseconds, by (process, thread): the
    scheduler's own count, where /proc/PID/stat counts in ticks of 10 ms (two ticks are 0.1 %
    of 20 s)."""
    times = {}
    for pid in pids:
        try:
            tasks = os.listdir('/proc/%d/task' % pid)
        except OSError:
            continue
        for task in tasks:
            try:
                with open('/proc/%d/task/%s/schedstat' % (pid, task)) as f:
                    times[(pid, task)] = int(f.read().split()[0])
            except OSError:
                pass
    return times


def used_ns(before, after):
    """The time the threads of after used since before. A thread that ended in between takes
    what it used with it (never a negative sum, as a difference of totals would give); a
    new one counts whole."""
    return sum(t - before.get(k, 0) for k, t in after.items())


def is_renderer(pid):
    """A renderer of pages; the browser's own interface (its omnibox popup, rendered as a web
    page of the browser's, --top-chrome-webui) is the browser's, whatever page it shows."""
    try:
        with open('/proc/%d/cmdline' % pid, 'rb') as f:
            line = f.read()
            return b'--type=renderer' in line and b'--top-chrome-webui' not in line
    except OSError:
        return False


def main():
    args = [a for a in sys.argv[1:] if a != '--silent']
    silent = '--silent' in sys.argv[1:]
    site = args[0] if args else os.path.join(here, '..', 'build-web')
    seconds = float(args[1]) if len(args) > 1 else 20.0
    if not os.path.exists(os.path.join(site, 'index.html')):
        print('no web build at %s (make web)' % site)
        return 2
    server = session.serve(site)
    driver = session.open_browser()
    try:
        driver.get('http://127.0.0.1:%d/%s' % (server.server_port, '?silent' if silent else ''))
        page = session.Page(driver)
        page.wait_idle(30)
        page.press(session.Keys.ENTER)  # creates the configuration; the start-up goes on to the menu
        page.wait_idle(30)
        time.sleep(2)
        browser = driver.service.process.pid
        processes = descendants(browser)
        renderers = [p for p in processes if is_renderer(p)]
        before = {p: thread_ns([p]) for p in processes}
        t0 = time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - t0
        used = {p: used_ns(before[p], thread_ns([p])) for p in processes}
        if not page.idle():
            print('the page did not stay at the menu during the measurement')
            return 1
        share = lambda ps: 100.0 * sum(used[p] for p in ps) / 1e9 / elapsed
        print('at the main menu%s, over %.1f s: renderer %.2f %% of one core, the whole browser %.2f %%'
              % (' (silent)' if silent else ' (audio started)', elapsed, share(renderers), share(processes)))
    finally:
        driver.quit()
        server.shutdown()
    return 0


if __name__ == '__main__':
    sys.exit(main())
