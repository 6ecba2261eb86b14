#!/usr/bin/python3
"""The game on a phone: a whole session by touch alone.

Serves the web build on 127.0.0.1 and opens it in headless Chromium emulating a phone
(390 x 844, touch emulation); every input is a touch sent through the DevTools protocol's touch
input, never a key event. The session: the first-start question, the settings dialog (a value
typed and saved), a tap on the menu's picture to start a game, coins typed, spins, holds, a
gamble, carrying a win up, an upper game, taking the credit, the stop question and quitting.
At each screen the buttons shown must be that screen's keys (data-key), each at least 44 CSS
pixels, and the page must not scroll. Pictures of the game in portrait and landscape are kept
in WORK_DIR (docs/ holds copies).

usage: touch_session.py SITE_DIR WORK_DIR
Exit code 77 (skipped) when the browser, its driver or the site is missing.
"""
import base64
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_session as session  # noqa: E402  (the server, the browser)

PORTRAIT = {'width': 390, 'height': 844, 'deviceScaleFactor': 2, 'mobile': True,
            'screenOrientation': {'type': 'portraitPrimary', 'angle': 0}}
LANDSCAPE = {'width': 844, 'height': 390, 'deviceScaleFactor': 2, 'mobile': True,
             'screenOrientation': {'type': 'landscapePrimary', 'angle': 90}}

DIGITS = [str(d) for d in range(1, 10)] + ['0']
# The buttons each screen must show, by data-key.
EXPECTED = {
    'message-box': ['Enter', 'Escape', 'ArrowRight'],
    'yes-no': ['n', 'o', 'Enter', 'Escape'],
    'menu': ['ArrowUp', 'ArrowDown', 'Enter', 'Escape', 'F1', 'F2'],
    'number-field': DIGITS + ['Backspace', 'Enter', 'Escape'],
    'lower-game': ['Enter', 'i', 'o', 'p', ' ', 'Escape', 'F2'],
    'gamble': ['Enter', '.', 'i', 'u', 'F2'],
    'upper-game': [' ', 'Enter', 'i', 'Escape', 'F2'],
}
MOST_SPINS = 150


class Failure(Exception):
    pass


class Phone:
    def __init__(self, driver, work):
        self.driver = driver
        self.work = work
        self.taps = 0
        self.tapped = 0  # when the last button was tapped
        self.seen = set()

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def context(self):
        return self.js('return Module.zarvoni.controlsShown')

    def wait_for(self, condition, timeout_s, what):
        deadline = time.monotonic() + timeout_s
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.05)
        raise Failure('waited %g s for %s (the page shows %r)' % (timeout_s, what, self.context()))

    def idle(self):
        # The gamble's light runs on between its key waits: there the key's arrival is enough,
        # once the program has had time to leave the gamble for what the key chose.
        if time.monotonic() - self.tapped < 1.5 and self.context() == 'gamble':
            return False
        return self.js('var z = Module.zarvoni; return z.recording.length == %d && (z.keyWaitSince > 0 && '
                       'performance.now() - z.keyWaitSince > 300 || z.controlsShown == "gamble")' % self.taps)

    def wait_idle(self, timeout_s=45):
        self.wait_for(self.idle, timeout_s, 'the program to wait for a key')
        self.check_controls()

    def wait_context(self, context, timeout_s=45):
        self.wait_for(lambda: self.context() == context and self.idle(), timeout_s, 'the screen ' + context)
        self.check_controls()

    def check_controls(self):
        context = self.context()
        buttons = self.js("return Array.from(document.querySelectorAll('#controls button')).map(function(b) {"
                          " var r = b.getBoundingClientRect(); return [b.dataset.key, r.width, r.height, r.bottom, r.right]; })")
        keys = [b[0] for b in buttons]
        if context in EXPECTED and keys != EXPECTED[context]:
            raise Failure('the screen %s shows the keys %r, not %r' % (context, keys, EXPECTED[context]))
        width, height = self.js('return [innerWidth, innerHeight]')
        for key, w, h, bottom, right in buttons:
            if w < 44 or h < 44:
                raise Failure('the button %r is %gx%g CSS pixels, too small for a thumb' % (key, w, h))
            if bottom > height + 0.5 or right > width + 0.5:
                raise Failure('the button %r lies outside the %dx%d page' % (key, width, height))
        if self.js('return document.scrollingElement.scrollHeight > innerHeight || '
                   'document.scrollingElement.scrollWidth > innerWidth'):
            raise Failure('the page scrolls on the screen %s' % context)
        self.seen.add(context)

    def touch_at(self, x, y):
        self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': [{'x': x, 'y': y}]})
        time.sleep(0.1)
        self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})

    def tap(self, key, wait=True):
        where = self.js("var b = document.querySelector('#controls button[data-key=\"' + arguments[0] + '\"]');"
                        "if (!b) return null; var r = b.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]",
                        key)
        if not where:
            raise Failure('no button %r on the screen %s' % (key, self.context()))
        self.touch_at(*where)
        self.taps += 1
        self.tapped = time.monotonic()
        if wait:
            self.wait_idle()

    def tap_text_cell(self, row, column):
        """A tap on the picture at a text cell (1-based, 80 x 25)."""
        x, y, w, h = self.js("var r = document.getElementById('screen').getBoundingClientRect(); "
                             "return [r.x, r.y, r.width, r.height]")
        self.touch_at(x + (column - 0.5) / 80 * w, y + (row - 0.5) / 25 * h)

    def screenshot(self, name):
        png = self.driver.execute_cdp_cmd('Page.captureScreenshot', {'format': 'png'})['data']
        with open(os.path.join(self.work, name), 'wb') as f:
            f.write(base64.b64decode(png))

    def orient(self, metrics):
        self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', metrics)
        time.sleep(0.5)
        self.check_controls()


def play(phone):
    phone.wait_context('message-box', 60)       # the first start: no configuration yet
    phone.tap('Enter')
    phone.wait_context('menu', 60)
    # The settings: the gamble limit typed anew and saved.
    phone.tap('ArrowDown')
    phone.tap('Enter')
    phone.wait_context('number-field')
    for _ in range(5):
        phone.tap('Backspace')
    for d in '500':
        phone.tap(d)
    for _ in range(4):
        phone.tap('Enter')
    phone.wait_context('message-box')            # store the changes?
    phone.tap('Enter')
    phone.wait_context('menu')
    phone.tap('ArrowUp')
    # The game by a tap on its entry in the picture (the menu's first row).
    phone.tap_text_cell(11, 40)
    phone.wait_context('number-field')
    phone.tap('Backspace')
    phone.tap('Backspace')
    phone.tap('9')
    phone.tap('9')
    phone.tap('Enter')
    phone.wait_context('lower-game')
    phone.screenshot('touch-portrait.png')
    # Holds and their release, then spins until a win goes to the gamble.
    for key in ['i', 'o', 'p', ' ']:
        phone.tap(key)
    gambled = carried = False
    for _ in range(MOST_SPINS):
        context = phone.context()
        if context == 'lower-game':
            phone.tap('Enter')
        elif context == 'gamble' and not gambled:
            phone.tap('.')                        # stops the light: doubled, or lost
            gambled = True
        elif context == 'gamble':
            phone.orient(LANDSCAPE)
            phone.screenshot('touch-landscape.png')
            phone.orient(PORTRAIT)
            phone.tap('u')
            carried = True
            break
        elif context == 'yes-no':                # a win above the gamble limit: carry it up
            phone.tap('n')
            carried = True
            break
        else:
            raise Failure('the game stopped at the screen %s' % context)
    if not (gambled and carried):
        raise Failure('no gamble and carrying up in %d spins' % MOST_SPINS)
    phone.wait_context('upper-game')
    phone.tap(' ')                                # a higher stake when the credit allows it
    phone.tap(' ')
    phone.tap('Enter')                            # the upper spin
    for _ in range(20):
        context = phone.context()
        if context == 'upper-game' or context == 'gamble':
            phone.tap('i')                        # the credit (or the win from it) taken
        elif context == 'yes-no':
            phone.tap('o')
        elif context == 'lower-game':
            break
    phone.wait_context('lower-game')
    phone.tap('Escape')
    phone.wait_context('yes-no')                  # stop?
    phone.tap('n')
    phone.wait_context('menu')
    phone.tap('Escape', wait=False)
    phone.wait_for(lambda: phone.js('return !!Module.zarvoni.done'), 60, 'the end of the run')
    final = phone.js("return document.getElementById('final').textContent")
    if 'Ευχαριστώ που χρησιμοποιείτε το Zarvoni.' not in final:
        raise Failure('no farewell in the page:\n' + final)
    stored = phone.js("return FS.readFile('/zarvoni/ZARVONI.CFG', {encoding: 'binary'}).length")
    if not stored:
        raise Failure('the settings were not stored')
    missing = set(EXPECTED) - phone.seen
    if missing:
        raise Failure('the session never showed the screens %s' % sorted(missing))
    recorded = phone.js('return Module.zarvoni.recording.length')
    print('ok: a whole session by %d taps on %d screens; no key events' % (recorded, len(phone.seen)))


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    site, work = sys.argv[1:]
    if not session.have_browser_and_site(site):
        return 77
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    server = session.serve(site)
    driver = session.open_browser()
    try:
        driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', PORTRAIT)
        driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
        # Any key event reaching the page would fail the session.
        driver.get('http://127.0.0.1:%d/?silent' % server.server_port)
        driver.execute_script("window.keyEvents = 0; window.addEventListener('keydown', function() { keyEvents++; }, true)")
        phone = Phone(driver, work)
        play(phone)
        if driver.execute_script('return keyEvents'):
            raise Failure('the page saw key events')
    except Failure as e:
        print('FAILED: %s' % e)
        Phone(driver, work).screenshot('failure.png')
        return 1
    finally:
        driver.quit()
        server.shutdown()
    return 0


if __name__ == '__main__':
    sys.exit(main())
