#!/usr/bin/python3
"""The page as an installed app: installable by Chromium's own check, and playing offline.

Serves the web build on 127.0.0.1, opens it once in headless Chromium, waits until its service
worker controls the page, and asks the DevTools protocol for the installability errors (there
must be none). Then the server stops and the network goes offline (the DevTools protocol's
network emulation); a reload must still reach the main menu, every file coming from the
service worker's cache, which is named by the build's content, the audio worklet's too. A build with a changed file
must get a cache of another name at the next visit, and the old cache must go.

usage: offline_page.py SITE_DIR WORK_DIR
Exit code 77 (skipped) when the browser, its driver or the site is missing.
"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_session as session  # noqa: E402  (the server, the browser, the page)


WEB_SOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'apps', 'web')
# What the build's service worker stores (apps/web/CMakeLists.txt).
SITE_FILES = ['index.html', 'audio-worklet.js', 'manifest.webmanifest', 'zarvoni-192.png', 'zarvoni-512.png',
              'zarvoni.js', 'zarvoni.wasm', 'zarvoni.data']


class Failure(Exception):
    pass


def wait_for(condition, timeout_s, what):
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.1)
    raise Failure('waited %g s for %s' % (timeout_s, what))


def caches(driver):
    driver.set_script_timeout(10)
    return sorted(driver.execute_async_script('var done = arguments[0]; caches.keys().then(done)'))


def at_menu(driver):
    """The page started and its program waits at the main menu."""
    return driver.execute_script('var z = window.Module && Module.zarvoni; return !!z && z.controlsShown == "menu" && '
                                 'z.keyWaitSince > 0 && performance.now() - z.keyWaitSince > 300')


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    site, work = sys.argv[1:]
    if not session.have_browser_and_site(site):
        return 77
    shutil.rmtree(work, ignore_errors=True)
    copy = os.path.join(work, 'site')
    shutil.copytree(site, copy)  # a changed build is made in the copy, on the same address
    server = session.serve(copy)
    port = server.server_port
    driver = session.open_browser()
    problems = []
    try:
        url = 'http://127.0.0.1:%d/?silent' % port
        driver.get(url)
        page = session.Page(driver)
        page.wait_idle(60)
        page.press(session.Keys.ENTER)  # the first start's question: the configuration made
        wait_for(lambda: at_menu(driver), 60, 'the main menu')
        wait_for(lambda: driver.execute_script('return !!navigator.serviceWorker.controller'), 30,
                 'the service worker to control the page')
        errors = driver.execute_cdp_cmd('Page.getInstallabilityErrors', {}).get('installabilityErrors', [])
        if errors:
            problems.append('not installable: %r' % errors)
        manifest = driver.execute_cdp_cmd('Page.getAppManifest', {})
        if manifest.get('errors'):
            problems.append('the manifest has errors: %r' % manifest['errors'])
        first_caches = caches(driver)
        if len(first_caches) != 1 or not first_caches[0].startswith('zarvoni-'):
            problems.append('the stored files are not in one cache named by the build: %r' % first_caches)

        # Offline: no server and no network.
        server.shutdown()
        server.server_close()
        driver.execute_cdp_cmd('Network.enable', {})
        driver.execute_cdp_cmd('Network.emulateNetworkConditions', {'offline': True, 'latency': 0,
                                                                    'downloadThroughput': -1, 'uploadThroughput': -1})
        driver.get(url)
        try:
            wait_for(lambda: at_menu(driver), 60, 'the main menu offline')
        except Failure as e:
            problems.append(str(e))
        driver.set_script_timeout(10)
        loaded = driver.execute_async_script("var done = arguments[0]; new AudioContext().audioWorklet.addModule("
                                             "'audio-worklet.js').then(function() { done(''); }, function(e) { "
                                             "done(String(e)); })")
        if loaded:
            problems.append('offline, the audio worklet does not load: ' + loaded)
        driver.execute_cdp_cmd('Network.emulateNetworkConditions', {'offline': False, 'latency': 0,
                                                                    'downloadThroughput': -1, 'uploadThroughput': -1})

        # A new build on the same address: its files come in a new cache at the next visit.
        with open(os.path.join(copy, 'index.html'), 'a') as f:
            f.write('<!-- a new build -->\n')
        result = subprocess.run(['cmake', '-DSITE=' + copy, '-DTEMPLATE=' + os.path.join(WEB_SOURCES, 'service-worker.js.in'),
                                 '-DFILES=' + ';'.join(SITE_FILES), '-P', os.path.join(WEB_SOURCES, 'offline_files.cmake')],
                                capture_output=True)
        if result.returncode != 0:
            raise Failure('the service worker was not written anew: %s' % result.stderr.decode())
        server = session.serve_on(copy, port)
        driver.get(url)
        wait_for(lambda: at_menu(driver), 60, 'the main menu of the new build')
        try:
            wait_for(lambda: len(caches(driver)) == 1 and caches(driver) != first_caches, 30, 'the new cache')
        except Failure as e:
            problems.append('%s (caches: %r, first %r)' % (e, caches(driver), first_caches))
        driver.get(url)
        wait_for(lambda: at_menu(driver), 60, 'the main menu of the new build, again')
        driver.set_script_timeout(10)
        shown = driver.execute_async_script("var done = arguments[0]; fetch('index.html').then(function(r) { "
                                            "return r.text(); }).then(done)")
        if '<!-- a new build -->' not in shown:
            problems.append('the next visit after the new build did not show the new page')
    except Failure as e:
        problems.append(str(e))
    finally:
        driver.quit()
        server.shutdown()
    for p in problems:
        print('FAILED: ' + p)
    if not problems:
        print('ok: installable, at the main menu offline, and a new build in a new cache')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
