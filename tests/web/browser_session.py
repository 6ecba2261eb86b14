#!/usr/bin/python3
"""The game in a real browser, end to end.

Serves the web build (build-web/) on 127.0.0.1, opens it in Debian's headless Chromium through
chromium-driver, and plays a scripted session with real key events on the canvas: the
configuration prompt, the main menu, full screen on and off, F1 (on the canvas and off it),
F1's help, the settings dialog (a value changed and saved), a game with spins and Esc to the
farewell. At fixed points it takes the canvas'
picture. The page records every key with its time on the program's clock; the headless
driver replays that recording (same keys, same times, same time of day, so the same random
seeds) and takes its pictures at the same times, and each point must show the headless
picture pixel for pixel. At the end the canvas must show the driver's last picture, the text
screen's text only once (in the page for a screen reader, not shown beside it), and
the page's own recording of the run (written as the window writes one) must replay
and match with --verify. Then
the page's "start again" button reloads it: the settings saved in the first run must be in
force (no configuration prompt, the changed value in the dialog, the same pictures as a
headless run on the first run's configuration). A run with sound must be heard through the
page's audio worklet: each tone at its pitch, for its length and at its time on the program's
clock, as a headless replay of the run's recording logs them; without an AudioWorklet (an
address that is not a secure context) the older script processor must be heard. A
module changed after its build must be warned about, accepted with the Greek yes, and pass
at the next visit; a damaged stored ZARVONI.CFG must be offered for deletion, after a question.
In a window 390 px wide the page must not scroll sideways.

usage: browser_session.py SITE_DIR HEADLESS_DRIVER WORK_DIR
Exit code 77 (skipped) when the browser, its driver or the site is missing.
"""
import base64
import functools
import http.server
import io
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

try:
    from PIL import Image
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError as e:
    print('SKIPPED: %s (python3-selenium and python3-pil are needed)' % e)
    sys.exit(77)

CHROMIUM = '/usr/bin/chromium'
CHROMEDRIVER = '/usr/bin/chromedriver'

# The BIOS key codes the page records, as the headless driver's script names them.
KEY_NAMES = {
    (13, 0x1C): 'enter', (27, 0x01): 'esc', (8, 0x0E): 'backspace', (9, 0x0F): 'tab',
    (0, 0x48): 'up', (0, 0x50): 'down', (0, 0x4B): 'left', (0, 0x4D): 'right',
    (0, 0x47): 'home', (0, 0x4F): 'end', (0, 0x52): 'insert', (0, 0x53): 'delete',
    (0, 0x3B): 'f1', (0, 0x3C): 'f2',
}

# The configuration prompt names the program's directory, which differs between the page
# ('/zarvoni/') and the driver's temporary directory: that text row is left out there.
PROMPT_FILE_ROW = 10

# The sessions: ('shot', name) takes the canvas' picture, ('key', key) presses a key and
# waits until the program waits for the next one, ('spin', key) does so for a spin and then
# presses O: the no to carrying a win up, or after a losing spin the hold of reel 2. ('greek', (letter,
# key code)) types a letter as a keyboard with a Greek layout does: the key's own event
# carries the letter (chromium-driver's typing of a non-Latin letter does not).
# ('quiet', seconds) waits at a prompt: the audio output must stop meanwhile.
# ('full-screen', None) switches full screen on with the page's button and off with Alt+Enter;
# ('f1-elsewhere', None) presses F1 on the button: the game, without the focus, must leave it
# to the browser, while its own F1 keeps the browser's help away.
FIRST_RUN = [
    ('shot', 'configuration-prompt'),
    ('key', Keys.ENTER),
    ('shot', 'menu'),
    ('full-screen', None),
    ('f1-elsewhere', None),
    ('key', Keys.F1),
    ('shot', 'help'),
    ('key', Keys.ESCAPE),
    ('key', Keys.ARROW_DOWN),
    ('key', Keys.ENTER),
    ('shot', 'settings'),
    # The gamble limit becomes 0: a win then asks whether to carry it up instead of starting
    # the gamble, whose running light moves on when a wait polled with keys runs out (such a
    # poll sleeps up to a frame in the page, as in the window, and a millisecond in the driver).
    ('key', Keys.BACKSPACE),
    ('key', Keys.BACKSPACE),
    ('key', Keys.BACKSPACE),
    ('key', Keys.BACKSPACE),
    ('key', Keys.BACKSPACE),
    ('key', '0'),
    ('shot', 'settings-edited'),
    ('key', Keys.ENTER),
    ('key', Keys.ENTER),
    ('key', Keys.ENTER),
    ('key', Keys.ENTER),
    ('shot', 'save-prompt'),
    ('key', Keys.ENTER),
    ('shot', 'menu-again'),
    ('key', Keys.ENTER),
    ('shot', 'coins'),
    ('key', Keys.ENTER),
    ('shot', 'game'),
    ('spin', Keys.ENTER),
    ('shot', 'first-spin'),
    ('spin', Keys.ENTER),
    ('shot', 'second-spin'),
    ('key', Keys.ESCAPE),
    ('shot', 'stop-question'),
    ('greek', ('ν', 'KeyN')),
    ('shot', 'menu-after-game'),
    ('key', Keys.ESCAPE),
]
# With sound: a game's spin must be heard (the page's audio output plays the speaker's voice),
# also after a quiet while at the menu has stopped the output. ('listen', None) listens to
# the output from then on (heard_tones).
SOUND_RUN = [
    ('key', Keys.ARROW_DOWN),
    ('listen', None),
    ('key', Keys.ARROW_UP),
    ('quiet', 3.5),
    ('key', Keys.ENTER),
    ('key', Keys.ENTER),
    ('spin', Keys.ENTER),
    ('key', Keys.ESCAPE),
    ('greek', ('ν', 'KeyN')),
    ('key', Keys.ESCAPE),
]
# Without an AudioWorklet: the spin alone.
FALLBACK_RUN = [
    ('key', Keys.ENTER),
    ('key', Keys.ENTER),
    ('spin', Keys.ENTER),
    ('key', Keys.ESCAPE),
    ('greek', ('ν', 'KeyN')),
    ('key', Keys.ESCAPE),
]
SECOND_RUN = [
    ('shot', 'menu'),
    ('key', Keys.ARROW_DOWN),
    ('key', Keys.ENTER),
    ('shot', 'settings'),
    ('key', Keys.ESCAPE),
    ('key', Keys.ESCAPE),
]

# What the page's audio output plays, taken by a worklet of the test's beside the speaker: each
# stretch of sound (louder than LOUD, ended by a millisecond below it) with its first and last
# sample and the samples where it crosses zero upwards, on the audio context's clock.
LISTENER = r'''
class Listener extends AudioWorkletProcessor {
  constructor() { super(); this.on = false; }
  process(inputs) {
    const x = inputs[0][0];
    for (let i = 0; x && i < x.length; ++i) {
      const t = currentFrame + i, v = x[i];
      if (Math.abs(v) > LOUD) {
        if (!this.on) { this.on = true; this.first = t; this.up = []; this.sign = Math.sign(v); }
        if (v > 0 && this.sign < 0) this.up.push(t);
        this.sign = Math.sign(v);
        this.last = t;
      } else if (this.on && t - this.last > sampleRate / 1000) {
        this.on = false;
        this.port.postMessage([this.first, this.last + 1, this.up]);
      }
    }
    return true;
  }
}
registerProcessor('listener', Listener);
'''.replace('LOUD', '0.02')
LISTEN = '''
var source = arguments[0], done = arguments[1], z = Module.zarvoni, c = z.audioContext;
window.heardTones = [];
c.audioWorklet.addModule(URL.createObjectURL(new Blob([source], {type: 'text/javascript'}))).then(function() {
  var listener = new AudioWorkletNode(c, 'listener', {numberOfInputs: 1, numberOfOutputs: 0});
  listener.port.onmessage = function(e) { heardTones.push(e.data); };
  z.audioNode.connect(listener);
  done('');
}).catch(function(e) { done(String(e)); });
'''
# What takes the AudioWorklet away before the page's script runs, as an address that is not
# a secure context has none.
NO_WORKLET = ("Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', "
              "{get: function() { return undefined; }}); delete window.AudioWorkletNode;")

CAPTURES = 12           # pictures a point, so that one shows the cursor and blink phases
CAPTURE_SPACING_S = 0.08  # of the headless driver's pictures (both shown)


def have_browser_and_site(site, *more):
    """Whether Chromium, its driver, the web build and any other file given are there; says which is not."""
    for needed in [CHROMIUM, CHROMEDRIVER, os.path.join(site, 'index.html')] + list(more):
        if not os.path.exists(needed):
            print('SKIPPED: %s is missing' % needed)
            return False
    return True


class Failure(Exception):
    pass


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(site):
    return serve_on(site, 0)


def serve_on(site, port):
    """The site on 127.0.0.1 at port (0: a free one)."""
    handler = functools.partial(QuietHandler, directory=site)
    http.server.ThreadingHTTPServer.allow_reuse_address = True
    server = http.server.ThreadingHTTPServer(('127.0.0.1', port), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Browser(webdriver.Chrome):
    """Headless Chromium with a profile of its own, which goes when it quits."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix='zarvoni-chromium-')
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                     '--disable-background-networking', '--disable-component-update', '--disable-sync',
                     '--user-data-dir=' + self.profile, '--window-size=1024,820']:
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument('--no-sandbox')
        try:
            super().__init__(service=Service(CHROMEDRIVER), options=options)
        except BaseException:
            shutil.rmtree(self.profile, ignore_errors=True)
            raise

    def quit(self):
        try:
            super().quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)


def open_browser():
    return Browser()


class Page:
    """One run of the program in the page."""

    def __init__(self, driver):
        self.driver = driver
        self.keys = 0
        self.shots = []  # (name, [(time on the program's clock, RGB image)])
        self.wait_for(lambda: self.js('return !!(Module.zarvoni && Module.zarvoni.startMs)'), 60, 'the program to start')
        self.canvas = driver.find_element(By.ID, 'screen')
        # Whether the page kept the browser's own F1 and F2 (seen after the game's handler).
        self.js("window.functionKeys = []; window.addEventListener('keydown', function(e) { "
                "if (e.key == 'F1' || e.key == 'F2') functionKeys.push(e.defaultPrevented); })")

    def js(self, script):
        return self.driver.execute_script(script)

    def now(self):
        return self.js('return (performance.now() - Module.zarvoni.startMs) / 1000')

    def wait_for(self, condition, timeout_s, what):
        deadline = time.monotonic() + timeout_s
        while time.monotonic() < deadline:
            if condition():
                return True
            time.sleep(0.05)
        raise Failure('waited %g s for %s' % (timeout_s, what))

    def idle(self):
        # Every key sent has reached the program, and it has waited for the next for a while.
        return self.js('var z = Module.zarvoni; return z.recording.length == %d && z.keyWaitSince > 0 && '
                       'performance.now() - z.keyWaitSince > 300' % self.keys)

    def wait_idle(self, timeout_s=45):
        try:
            self.wait_for(self.idle, timeout_s, 'the program to wait for a key')
        except Failure as e:
            state = self.js('var z = Module.zarvoni; return [z.recording.length, z.keyWaitSince, performance.now()]')
            raise Failure('%s (%d keys sent, %d taken; waiting for a key since %s ms, now %s ms)'
                          % (e, self.keys, state[0], state[1], state[2]))

    def press(self, key, greek_code=None):
        # The menu takes its random seed from the whole seconds of the time of day: a key is
        # given early in a second, so that the few milliseconds by which the page runs behind
        # the driver's virtual clock never carry a seed into the next second.
        time_of_day = self.js('return Module.zarvoni.timeOfDay')
        self.wait_for(lambda: 0.2 <= (time_of_day + self.now()) % 1.0 < 0.6, 2, 'an early moment of a second')
        if greek_code:
            for kind in ('keyDown', 'keyUp'):
                self.driver.execute_cdp_cmd('Input.dispatchKeyEvent', {'type': kind, 'key': key, 'code': greek_code,
                                                                       'text': key if kind == 'keyDown' else ''})
        else:
            self.canvas.send_keys(key)
        self.keys += 1

    def shot(self, name):
        pictures = []
        for _ in range(CAPTURES):
            t = self.now()
            url = self.js("return document.getElementById('screen').toDataURL('image/png')")
            pictures.append((t, Image.open(io.BytesIO(base64.b64decode(url.split(',', 1)[1]))).convert('RGB')))
            time.sleep(CAPTURE_SPACING_S)
        self.shots.append((name, pictures))

    def play(self, steps):
        self.wait_idle(60)
        for kind, what in steps:
            if kind == 'shot':
                self.shot(what)
            elif kind == 'key':
                self.press(what)
                if steps[-1] != (kind, what):
                    self.wait_idle()
                if what == Keys.F1 and self.js('return functionKeys.slice(-1)') != [True]:
                    raise Failure("the game's F1 did not keep the browser's own F1 away")
            elif kind == 'full-screen':
                self.driver.find_element(By.ID, 'full-screen').click()
                shown = "var f = document.fullscreenElement; return f ? f.id : ''"
                self.wait_for(lambda: self.js(shown) == 'stage', 5, 'full screen from the button')
                ActionChains(self.driver).key_down(Keys.ALT).send_keys(Keys.ENTER).key_up(Keys.ALT).perform()
                self.wait_for(lambda: self.js(shown) == '', 5, 'Alt+Enter to leave full screen')
            elif kind == 'quiet':
                time.sleep(what)
                state = self.js('var c = Module.zarvoni.audioContext; return c ? c.state : ""')
                if state != 'suspended':
                    raise Failure('the audio output ran on through a quiet wait at a prompt (%s)' % state)
            elif kind == 'listen':
                self.wait_for(lambda: self.js('return Module.zarvoni.audioRate') > 0, 10, 'the audio output to run')
                output = self.js('return Module.zarvoni.audioOutput')
                if output != 'worklet':
                    raise Failure('the audio output is not the AudioWorklet: %r' % output)
                self.driver.set_script_timeout(10)
                error = self.driver.execute_async_script(LISTEN, LISTENER)
                if error:
                    raise Failure('no listener on the audio output: ' + error)
            elif kind == 'f1-elsewhere':
                self.driver.find_element(By.ID, 'full-screen').send_keys(Keys.F1)
                time.sleep(0.3)
                if self.js('return Module.zarvoni.recording.length') != self.keys or self.js('return functionKeys') != [False]:
                    raise Failure('F1 on the page outside the game reached the game or lost its default')
            elif kind == 'greek':
                self.press(*what)
                self.wait_idle()
            elif kind == 'spin':
                self.press(what)
                self.wait_idle()
                self.press('o')
                self.wait_idle()
        self.wait_for(lambda: self.js('return !!Module.zarvoni.done'), 60, 'the end of the run')
        self.exit_code = self.js('return Module.zarvoni.exitCode')
        self.final_text = self.js("return document.getElementById('final').textContent")
        self.final_box = self.js("var r = document.getElementById('final').getBoundingClientRect(); "
                                 "return [r.width, r.height]")
        url = self.js("return document.getElementById('screen').toDataURL('image/png')")
        self.final_picture = Image.open(io.BytesIO(base64.b64decode(url.split(',', 1)[1]))).convert('RGB')
        self.recording = self.js('return Module.zarvoni.recording')
        self.session = self.js('return Module.zarvoni.session()')
        self.time_of_day = self.js('return Module.zarvoni.timeOfDay')
        self.title_shown_ms = self.js('return Module.zarvoni.titleShownAt')


def headless_script(page, label):
    """The page's run as a script for the headless driver: each key and each picture at the
    time on the program's clock at which the page had it."""
    steps = []
    for k in page.recording:
        if k['unicode']:
            char = chr(k['unicode'])
            line = 'key space' if char == ' ' else 'text ' + char
        else:
            name = KEY_NAMES.get((k['ascii'], k['scan']))
            if not name:
                raise Failure('no script name for the key %r' % k)
            line = 'key ' + name
        steps.append((k['t'], line))
    for name, pictures in page.shots:
        for i, (t, _) in enumerate(pictures):
            steps.append((t, 'shot %s-%s-%02d.png' % (label, name, i)))
    steps.sort(key=lambda s: s[0])
    return ''.join('at %.6f\n%s\n' % (t, line) for t, line in steps)


def run_headless(driver_path, program_dir, page, label):
    script = headless_script(page, label)
    with open(os.path.join(program_dir, label + '.txt'), 'w') as f:
        f.write(script)
    result = subprocess.run([os.path.join(program_dir, os.path.basename(driver_path)), '--script', label + '.txt',
                             '--mouse', 'present', '--time-of-day', repr(page.time_of_day),
                             '--final-shot', label + '-final.png'],
                            cwd=program_dir, capture_output=True, timeout=120)
    return result.returncode, result.stdout.decode('utf-8')


def compare(page, program_dir, label, work):
    """Every point must show the headless driver's picture in one of its captures."""
    problems = []
    for name, pictures in page.shots:
        best = None
        for i, (_, picture) in enumerate(pictures):
            expected = Image.open(os.path.join(program_dir, '%s-%s-%02d.png' % (label, name, i))).convert('RGB')
            if expected.size != picture.size:
                differing = -1
            else:
                a, b = expected.load(), picture.load()
                rows = range(expected.size[1])
                if name == 'configuration-prompt':
                    rows = [y for y in rows if y // 16 + 1 != PROMPT_FILE_ROW]
                differing = sum(1 for y in rows for x in range(expected.size[0]) if a[x, y] != b[x, y])
            if differing == 0:
                best = None
                break
            if best is None or (differing >= 0 and differing < best[0]):
                best = (differing, i, expected, picture)
        else:
            differing, i, expected, picture = best
            for j, (_, capture) in enumerate(pictures):
                capture.save(os.path.join(work, '%s-%s-%02d-browser.png' % (label, name, j)))
                shutil.copy(os.path.join(program_dir, '%s-%s-%02d.png' % (label, name, j)),
                            os.path.join(work, '%s-%s-%02d-headless.png' % (label, name, j)))
            problems.append('%s: %s: the canvas differs from the headless picture (at best %s, in capture %d, '
                            '%dx%d vs %dx%d); all kept in %s' % (
                                label, name, 'the size' if differing < 0 else '%d pixels' % differing, i,
                                picture.size[0], picture.size[1], expected.size[0], expected.size[1], work))
    return problems


def check_run(page, driver_path, program_dir, label, work):
    problems = []
    code, screen = run_headless(driver_path, program_dir, page, label)
    if page.exit_code != 0:
        problems.append('%s: the page reports exit code %r' % (label, page.exit_code))
    if code != 0:
        problems.append('%s: the headless replay ended with %d' % (label, code))
    if page.final_text != screen:
        problems.append('%s: the final text in the page differs from the driver\'s:\n--- page\n%s\n--- driver\n%s'
                        % (label, page.final_text, screen))
    if 'Ευχαριστώ που χρησιμοποιείτε το Zarvoni.' not in page.final_text:
        problems.append('%s: no farewell in the page' % label)
    # The last text screen is shown once: in the canvas, as the driver's last picture.
    if page.final_box[0] > 1 or page.final_box[1] > 1:
        problems.append('%s: the final text is shown beside the canvas too (%gx%g)' % (label, *page.final_box))
    expected = Image.open(os.path.join(program_dir, label + '-final.png')).convert('RGB')
    if expected.tobytes() != page.final_picture.tobytes():
        page.final_picture.save(os.path.join(work, label + '-final-browser.png'))
        problems.append('%s: the canvas at the end differs from the driver\'s last picture; kept in %s' % (label, work))
    problems += compare(page, program_dir, label, work)
    # The page's own recording of the run, mouse and all, replayed and checked as any is.
    path = os.path.join(work, label + '-session.txt')
    with open(path, 'w', encoding='utf-8') as f:
        f.write(page.session)
    result = subprocess.run([os.path.join(program_dir, os.path.basename(driver_path)), '--script', path, '--verify'],
                            cwd=program_dir, capture_output=True, timeout=120)
    verdict = result.stderr.decode('utf-8', 'replace').strip()
    if result.returncode != 0 or 'the replay matched the recording (' not in verdict:
        problems.append('%s: the page\'s recording %s does not replay: %s' % (label, path, verdict))
    return problems


def tones_alone(log, pause_s=0.03):
    """The tones of a tone log that sound with a pause before and after them: [(frequency, start,
    end)], and the first tone sounded (which starts the first stretch of sound)."""
    tones = []
    with open(log) as f:
        for frequency, start, length in (tuple(map(float, line.split())) for line in f if not line.startswith('#')):
            if 20 < frequency < 16000:  # the others are silence
                tones.append((frequency, start, start + length))
    alone = [t for i, t in enumerate(tones) if (i == 0 or t[1] - tones[i - 1][2] >= pause_s) and
             (i + 1 == len(tones) or tones[i + 1][1] - t[2] >= pause_s)]
    return alone, tones[0] if tones else None


def tones_heard(page, driver_path, program_dir, work):
    """The run's sound as its audio output played it, against the tones that a headless replay
    of its recording logs. Each tone with a pause before and after it must be heard at its pitch
    and for its length, and after the one before it by the time that the program's clock has
    between them (a tone within a run of tones starts where the one before it ends, or a little
    later where the program queued it late). The first tone heard starts the output again after
    a quiet while (SOUND_RUN), and the one after it sounds as much earlier as the browser takes
    for that; the others vary by the output's lead. Returns the problems and what was measured."""
    path = os.path.join(work, 'sound-session.txt')
    with open(path, 'w', encoding='utf-8') as f:
        f.write(page.session)
    log = os.path.join(work, 'sound-tones.txt')
    result = subprocess.run([os.path.join(program_dir, os.path.basename(driver_path)), '--script', path, '--verify',
                             '--tones', log], cwd=program_dir, capture_output=True, timeout=120)
    if result.returncode != 0:
        return ['with sound: the recording does not replay: %s' % result.stderr.decode('utf-8', 'replace')], ''
    alone, first_sounded = tones_alone(log)
    rate = page.js('return Module.zarvoni.audioRate')
    heard = page.js('return heardTones')
    kept = os.path.join(work, 'sound-heard.txt')
    with open(kept, 'w') as f:
        f.write(''.join('%.6f %.6f %d\n' % (first / rate, (last - first) / rate, len(up)) for first, last, up in heard))
    if not first_sounded or not heard:
        return ['with sound: nothing heard (%d stretches) or sounded (the tones in %s)' % (len(heard), log)], ''
    problems = []
    worst = {'pitch': 0, 'length': 0, 'time': 0, 'restart': 0}  # a fraction, and seconds
    allowed = {'pitch': 0.01, 'length': 0.004, 'time': 0.02, 'restart': 0.05}
    before = (first_sounded[1], heard[0][0])  # on the clock, and in the output's samples
    for frequency, start, end in alone:
        expected = before[1] + (start - before[0]) * rate
        first, last, up = min(heard, key=lambda h: abs(h[0] - expected))
        # The ramps where sound starts and stops lengthen what is heard by a little.
        off = {'length': abs((last - first) / rate - (end - start))}
        if frequency * (end - start) >= 3 and len(up) > 1:
            off['pitch'] = abs((len(up) - 1) * rate / (up[-1] - up[0]) / frequency - 1)
        if start != first_sounded[1]:
            off['restart' if before[0] == first_sounded[1] else 'time'] = abs(first - expected) / rate
        for what, value in off.items():
            worst[what] = max(worst[what], value)
        if any(value > allowed[what] for what, value in off.items()):
            problems.append('with sound: the tone of %g Hz for %.1f ms at %.3f s on the clock was heard off by %s '
                            '(what was heard is in %s, the tones in %s)' % (
                                frequency, (end - start) * 1000, start,
                                ', '.join('%s %.4f' % kv for kv in sorted(off.items())), kept, log))
        before = (start, first)
    return problems, ('%d tones heard alone through the worklet (of %d stretches of sound): pitch within %.2f %%, '
                      'length within %.1f ms, in time within %.1f ms (%.1f ms after the output stopped in a quiet '
                      'while)' % (
                          len(alone), len(heard), worst['pitch'] * 100, worst['length'] * 1000, worst['time'] * 1000,
                          worst['restart'] * 1000))


def changed_module(driver, site, work):
    """A module changed after its build (a custom section added at its end, which the browser
    ignores): the self-check warns and asks; the Greek yes goes on and stores the new sum in
    the page's stored program file, so the next visit passes with " Ok."."""
    changed = os.path.join(work, 'changed-site')
    shutil.copytree(site, changed)
    with open(os.path.join(changed, 'zarvoni.wasm'), 'ab') as f:
        name = b'changed-after-the-build'
        f.write(bytes([0, len(name) + 2, len(name)]) + name + b'\x01')
    server = serve(changed)  # a new address: storage of its own
    problems = []
    try:
        driver.get('http://127.0.0.1:%d/?silent' % server.server_port)
        asked = Page(driver)
        asked.play([('greek', ('ν', 'KeyN')), ('key', Keys.ENTER), ('key', Keys.ESCAPE)])
        if 'Πρόβλημα..!' not in asked.final_text or '(Ν/Ο)' not in asked.final_text:
            problems.append('changed module: the self-check did not warn and ask:\n' + asked.final_text)
        if "'Ελενχος δεδομένων ... Ok." not in asked.final_text:
            problems.append('changed module: the yes did not go on:\n' + asked.final_text)
        driver.find_element(By.ID, 'again').click()
        asked.wait_for(lambda: driver.execute_script('return !window.Module || !Module.zarvoni || !Module.zarvoni.done'),
                       60, 'the page to load again')
        again = Page(driver)
        again.play([('key', Keys.ESCAPE)])
        if 'Αυτοέλενχος ιου...Τέλος ... Ok.' not in again.final_text:
            problems.append('changed module: the accepted sum was not kept for the next visit:\n' + again.final_text)
    finally:
        server.shutdown()
    return problems


def forgotten_settings(driver, site, work):
    """A damaged ZARVONI.CFG in the browser's storage: the program refuses it with exit code 3
    and the advice to delete it, and the page offers the player the button that does, after a
    question; no and the file stays, yes and the next visit asks for a new one."""
    server = serve(site)  # a new address: storage of its own
    problems = []
    stored = "return FS.analyzePath('/zarvoni/ZARVONI.CFG').exists"
    try:
        url = 'http://127.0.0.1:%d/?silent' % server.server_port
        driver.get(url)
        waiting = Page(driver)
        waiting.wait_idle(60)
        waiting.js("FS.writeFile('/zarvoni/ZARVONI.CFG', 'V3.0\\r\\n'); Module.zarvoni.saveDisk();")
        waiting.wait_for(lambda: waiting.js('return !Module.zarvoni.saving'), 20, 'the damaged file to be stored')
        for answer in ('no', 'yes'):
            driver.get(url)
            refused = Page(driver)
            refused.wait_for(lambda: refused.js('return !!Module.zarvoni.done'), 60, 'the refusal')
            text = refused.js("return document.getElementById('final').textContent")
            if refused.js('return Module.zarvoni.exitCode') != 3 or 'Σβήστο' not in text:
                problems.append('forgotten settings: the damaged file was not refused:\n' + text)
            forget = driver.find_element(By.ID, 'forget')
            if not forget.is_displayed():
                problems.append('forgotten settings: no button to delete the stored settings')
                return problems
            if answer == 'yes':
                refused.shot('forget-offered')
                driver.get_screenshot_as_file(os.path.join(work, 'forget-offered.png'))
            forget.click()
            alert = driver.switch_to.alert
            if 'ZARVONI.CFG' not in alert.text:
                problems.append('forgotten settings: the question does not name the file: ' + alert.text)
            if answer == 'no':
                alert.dismiss()
                if not refused.js(stored):
                    problems.append('forgotten settings: a no deleted the file')
            else:
                alert.accept()
        refused.wait_for(lambda: driver.execute_script('return !window.Module || !Module.zarvoni || !Module.zarvoni.done'),
                         60, 'the page to load again')
        fresh = Page(driver)
        fresh.wait_idle(60)
        if fresh.js(stored):
            problems.append('forgotten settings: the stored ZARVONI.CFG is still there after the yes')
        driver.get_screenshot_as_file(os.path.join(work, 'forget-after.png'))
    finally:
        server.shutdown()
    return problems


def narrow_page(driver, site, work):
    """A window as narrow as a phone, without touch: the page is no wider than the window (no
    sideways scroll beside its scroll bar), at the start and at the end with every button of its
    bar shown. Its pictures are kept in WORK_DIR."""
    server = serve(site)  # a new address: a first start
    problems = []
    wider = ('var e = document.scrollingElement; return e.scrollWidth > e.clientWidth ? '
             '[e.scrollWidth, e.clientWidth] : null')
    try:
        driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {'width': 390, 'height': 844,
                                                                      'deviceScaleFactor': 1, 'mobile': False})
        driver.get('http://127.0.0.1:%d/?silent' % server.server_port)
        page = Page(driver)
        page.wait_idle(60)
        driver.get_screenshot_as_file(os.path.join(work, 'narrow-start.png'))
        if page.js(wider):
            problems.append('390 px wide: the page at the start is %r px wide' % page.js(wider))
        page.play([('key', Keys.ESCAPE)])
        page.js("document.getElementById('forget').hidden = false")
        driver.get_screenshot_as_file(os.path.join(work, 'narrow-end.png'))
        if page.js(wider):
            problems.append('390 px wide: the page at the end is %r px wide' % page.js(wider))
    finally:
        driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})
        server.shutdown()
    return problems


def language_runs(driver, site):
    """The page's language: ?lang=en speaks English, the page's own words too, and is
    remembered in the browser; the switch on the page brings the Greek back."""
    server = serve(site)  # a new address: storage of its own, a first start
    url = 'http://127.0.0.1:%d/' % server.server_port
    problems = []
    words = lambda: [driver.find_element(By.ID, i).text for i in ('full-screen', 'again')]
    try:
        driver.get(url + '?silent&lang=en')
        english = Page(driver)
        english.play([('key', Keys.ENTER), ('key', Keys.ESCAPE)])
        if 'Shall I create one' in english.final_text or 'Thank you for playing Zarvoni.' not in english.final_text:
            problems.append('?lang=en: the run did not speak English:\n' + english.final_text)
        if words() != ['Full screen', 'Start again'] or driver.execute_script('return document.documentElement.lang') != 'en':
            problems.append('?lang=en: the page\'s own words are %r' % words())
        driver.get(url + '?silent')
        remembered = Page(driver)
        remembered.play([('key', Keys.ESCAPE)])
        if 'Your display adapter is VGA' not in remembered.final_text:
            problems.append('the English chosen before was not remembered:\n' + remembered.final_text)
        driver.execute_script("var s = document.getElementById('language'); s.value = 'el'; "
                              "s.dispatchEvent(new Event('change'));")
        remembered.wait_for(lambda: driver.execute_script('return !window.Module || !Module.zarvoni || !Module.zarvoni.done'),
                            60, 'the page to load again in Greek')
        greek = Page(driver)
        greek.play([('key', Keys.ESCAPE)])
        if 'Ευχαριστώ που χρησιμοποιείτε το Zarvoni.' not in greek.final_text or words()[0] != 'Πλήρης οθόνη':
            problems.append('the switch did not bring the Greek back:\n' + greek.final_text)
    finally:
        server.shutdown()
    return problems


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    site, driver_path, work = sys.argv[1:]
    if not have_browser_and_site(site, driver_path):
        return 77
    shutil.rmtree(work, ignore_errors=True)
    program_dir = os.path.join(work, 'headless')
    os.makedirs(program_dir)
    shutil.copy(driver_path, program_dir)
    bin_dir = os.path.dirname(driver_path)
    for name in os.listdir(bin_dir):
        if name.upper().startswith('ZARVONI.') and not name.upper().endswith('.CFG'):
            shutil.copy(os.path.join(bin_dir, name), program_dir)

    server = serve(site)
    driver = open_browser()
    problems = []
    try:
        # The runs compared with the headless driver play without sound: the speaker then keeps
        # time on the clock, as the driver's does (the audio output ends a tone's wait when its
        # last sample is taken, up to a buffer before the clock would).
        site_url = 'http://127.0.0.1:%d/' % server.server_port
        driver.get(site_url + '?silent')
        first = Page(driver)
        first.play(FIRST_RUN)
        problems += check_run(first, driver_path, program_dir, 'first', work)

        driver.find_element(By.ID, 'again').click()
        first.wait_for(lambda: driver.execute_script('return !window.Module || !Module.zarvoni || !Module.zarvoni.done'),
                       60, 'the page to load again')
        second = Page(driver)
        second.play(SECOND_RUN)
        problems += check_run(second, driver_path, program_dir, 'second', work)
        if 'Δεν υπάρχει' in second.final_text:
            problems.append('second: the configuration saved in the first run was not found')

        driver.get(site_url)
        sound = Page(driver)
        sound.play(SOUND_RUN)
        peak = driver.execute_script('return Module.zarvoni.audioPeak')
        if not peak > 0.01:
            problems.append('with sound: the game was not heard (loudest sample %r)' % peak)
        found, heard = tones_heard(sound, driver_path, program_dir, work)
        problems += found

        script = driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': NO_WORKLET})['identifier']
        try:
            driver.get(site_url)
            fallback = Page(driver)
            fallback.play(FALLBACK_RUN)
            output, peak = driver.execute_script('var z = Module.zarvoni; return [z.audioOutput, z.audioPeak]')
            if output != 'script-processor' or not peak > 0.01:
                problems.append('without an AudioWorklet: the game was not heard (%r, loudest sample %r)'
                                % (output, peak))
        finally:
            driver.execute_cdp_cmd('Page.removeScriptToEvaluateOnNewDocument', {'identifier': script})

        problems += changed_module(driver, site, work)
        problems += forgotten_settings(driver, site, work)
        problems += language_runs(driver, site)
        problems += narrow_page(driver, site, work)

        size = sum(os.path.getsize(os.path.join(site, n)) for n in os.listdir(site))
        print(heard)
        print('download: %d bytes; title picture %.0f ms after the reload began' % (size, second.title_shown_ms))
    except Failure as e:
        problems.append(str(e))
    finally:
        driver.quit()
        server.shutdown()
    for p in problems:
        print('FAILED: ' + p)
    if not problems:
        points = sum(1 for kind, _ in FIRST_RUN + SECOND_RUN if kind == 'shot')
        print('ok: the browser showed the headless pictures at all %d points, in both runs' % points)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
