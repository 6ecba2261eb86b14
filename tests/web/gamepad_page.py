#!/usr/bin/python3
"""The page with a gamepad: a synthetic pad in the browser's standard layout (the Gamepad API's
navigator.getGamepads answered by the test, its connection announced) plays the first start's
question, the settings dialog with a value typed by the D-pad and saved, and the way out,
with no key events. Each press must reach the program as the mapping's key (platform/gamepad.h),
and the settings file must hold the value. With sound, a press starts the audio output, which
waits suspended, as a press of a pad gives the page no user activation: the next click must let
it run, and a click after the program has stopped it in a quiet while must not.

usage: gamepad_page.py SITE_DIR
Exit code 77 (skipped) when the browser, its driver or the site is missing.
"""
import os
import sys
import time

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_session as session  # noqa: E402  (the server, the browser)

# The standard layout's numbers.
A, B, UP, DOWN, LEFT, RIGHT = 0, 1, 12, 13, 14, 15

FAKE_PAD = """
window.fakePad = {id: 'synthetic', index: 0, connected: true, mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0],
                  buttons: Array.from({length: 17}, function() { return {pressed: false, touched: false, value: 0}; })};
navigator.getGamepads = function() { return [fakePad, null, null, null]; };
var e = new Event('gamepadconnected'); e.gamepad = fakePad; window.dispatchEvent(e);
window.keyEvents = 0; window.addEventListener('keydown', function() { keyEvents++; }, true);
"""


class Failure(Exception):
    pass


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    site = sys.argv[1]
    if not session.have_browser_and_site(site):
        return 77
    server = session.serve(site)
    driver = session.open_browser()
    try:
        driver.get('http://127.0.0.1:%d/?silent' % server.server_port)
        page = session.Page(driver)
        page.js(FAKE_PAD)

        def press(button, keys_given=1):
            page.wait_idle()
            page.js('fakePad.buttons[%d].pressed = true; fakePad.timestamp++' % button)
            time.sleep(0.15)
            page.js('fakePad.buttons[%d].pressed = false; fakePad.timestamp++' % button)
            time.sleep(0.15)
            page.keys += keys_given

        press(A)                            # the first start's question
        page.wait_for(lambda: page.js('return Module.zarvoni.controlsShown') == 'menu', 60, 'the main menu')
        press(DOWN)
        press(A)                            # the settings
        for _ in range(5):
            press(LEFT)                     # Backspace
        for i in range(4):
            press(UP, 1 if i == 0 else 2)   # 0, then Backspace + the next digit: 3
        press(RIGHT, 0)                     # the next digit
        press(UP)                           # 0
        for _ in range(4):
            press(A)
        press(A)                            # saved
        page.wait_for(lambda: page.js('return Module.zarvoni.controlsShown') == 'menu', 30, 'the menu again')
        press(B)                            # Esc: the end
        page.wait_for(lambda: page.js('return !!Module.zarvoni.done'), 60, 'the end of the run')
        recording = page.js('return Module.zarvoni.recording')
        given = ''.join(chr(k['unicode']) if k['unicode'] else {13: '⏎', 27: '⎋', 8: '⌫'}.get(k['ascii'], '?' if k['ascii'] else
                        {0x48: '↑', 0x50: '↓'}.get(k['scan'], '?')) for k in recording)
        expected = '⏎↓⏎⌫⌫⌫⌫⌫0⌫1⌫2⌫30⏎⏎⏎⏎⏎⎋'
        if given != expected:
            raise Failure('the pad gave %r, not %r' % (given, expected))
        stored = page.js("return Array.from(FS.readFile('/zarvoni/ZARVONI.CFG')).map(function(b) { "
                         "return String.fromCharCode(b); }).join('')")
        if '30' not in stored:
            raise Failure('the settings file does not hold the value 30: %r' % stored)
        if page.js('return keyEvents'):
            raise Failure('the page saw key events')
        presses = len(recording)

        driver.get('http://127.0.0.1:%d/' % server.server_port)
        page = session.Page(driver)
        page.js(FAKE_PAD)
        output = "var z = Module.zarvoni, c = z.audioContext; return [c ? c.state : '', z.audioRate, z.audioQuiet]"
        press(DOWN)
        page.wait_for(lambda: page.js('return !!Module.zarvoni.audioNode'), 10, 'the audio output')
        if page.js(output)[:2] != ['suspended', 0]:
            raise Failure('the output made at a press of the pad is not waiting: %r' % page.js(output))
        gesture = driver.find_element(By.ID, 'guide-title')
        gesture.click()
        page.wait_for(lambda: page.js(output)[0] == 'running' and page.js(output)[1] > 0, 10,
                      'a click to let the output run (%r)' % page.js(output))
        page.wait_for(lambda: page.js(output) == ['suspended', page.js(output)[1], True], 10,
                      'the output to stop in a quiet while at the menu')
        gesture.click()
        time.sleep(0.5)
        if page.js(output)[0] != 'suspended':
            raise Failure('a click undid the stop of the output in a quiet while: %r' % page.js(output))
        press(B)
        page.wait_for(lambda: page.js('return !!Module.zarvoni.done'), 60, 'the end of the second run')
        print('ok: %d presses of a synthetic pad played the settings and the way out; a click let the output '
              'run that a press had made, and left it stopped in a quiet while' % presses)
    except (Failure, session.Failure) as e:
        print('FAILED: %s' % e)
        return 1
    finally:
        driver.quit()
        server.shutdown()
    return 0


if __name__ == '__main__':
    sys.exit(main())
