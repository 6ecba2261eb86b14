// The page's side of the web backend (placed before emscripten's own script): the canvas,
// the audio output, the program's disk in the browser's persistent storage, and the end of
// the run. Module.zarvoni is what the backend's calls into the page reach.
(function() {
  var programDir = '/zarvoni';            // main.cpp names the same program file
  var programFile = programDir + '/zarvoni.wasm';
  var canvas = document.getElementById('screen');
  var status = document.getElementById('status');

  // The language the program speaks: the address's ?lang=, else the one chosen last in this
  // browser, else Greek. The switch starts the program again in the other language.
  var pageTexts = zarvoniTexts;  // texts.js
  var storedLanguage = null;
  try { storedLanguage = localStorage.getItem('zarvoni-language'); } catch (e) {}
  var asked = new URLSearchParams(location.search).get('lang');
  var language = pageTexts[asked] ? asked : pageTexts[storedLanguage] ? storedLanguage : 'el';
  var words = pageTexts[language];
  function remember(code) { try { localStorage.setItem('zarvoni-language', code); } catch (e) {} }
  if (asked == language) remember(language);
  document.documentElement.lang = language;
  document.querySelectorAll('#guide [lang]').forEach(function(e) { e.hidden = e.lang != language; });
  document.getElementById('full-screen').textContent = words.fullScreen;
  document.getElementById('again').textContent = words.again;
  document.getElementById('forget').textContent = words.forget;
  document.getElementById('guide-title').textContent = words.guide;
  status.textContent = words.loading;
  var languageSwitch = document.getElementById('language');
  languageSwitch.value = language;
  languageSwitch.addEventListener('change', function() {
    remember(languageSwitch.value);
    var address = new URL(location.href);
    address.searchParams.set('lang', languageSwitch.value);
    location.assign(address.href);
  });
  var z = Module.zarvoni = {
    canvas: canvas,
    context: null,
    image: null,
    recording: [],       // the keys given to the PC, with their times on the clock
    keyWaitSince: 0,     // since when the program has been waiting for a key (page time)
    wake: null,
    audioContext: null,
    audioNode: null,
    audioOutput: '',     // 'worklet' or 'script-processor', once made
    audioQuiet: false,   // the program stopped the output while quiet
    audioRate: 0,
    audioChunk: 0,
    audioPeak: 0,        // the loudest sample played so far
    timeOfDay: 0,        // the program's time of day at its start, and its clock's zero
    startMs: 0,
    titleShownAt: 0,     // page time of the first 640 x 480 picture
    finished: null,
    exitCode: null,
    saving: false,
    saveAgain: false,
    whenSaved: [],
    moduleBytes: null,
    language: language,
  };

  // One turn of the event loop, without the minimum delay of nested timers.
  var channel = new MessageChannel();
  var turns = [];
  channel.port1.onmessage = function() { var f = turns.shift(); if (f) f(); };
  z.yieldNow = function(f) { turns.push(f); channel.port2.postMessage(0); };

  // A w x h rectangle at x, y of a width x height picture; the rest stays as it was.
  z.present = function(pixels, width, height, x, y, w, h) {
    if (!z.image || canvas.width != width || canvas.height != height) {
      canvas.width = width;
      canvas.height = height;
      // Desynchronized: a change goes to the screen without a copy of the whole canvas
      // through the page's compositor, which cost more than the drawing itself.
      // kept on purpose: NOT-BUGS.md, «The page sleeps to the end of a timed wait»
      z.context = canvas.getContext('2d', {alpha: false, desynchronized: true});
      z.image = z.context.createImageData(width, height);
    }
    if (w == width) z.image.data.set(pixels, y * width * 4);
    else for (var row = 0; row < h; ++row)
      z.image.data.set(pixels.subarray(row * w * 4, (row + 1) * w * 4), ((y + row) * width + x) * 4);
    // kept on purpose: NOT-BUGS.md, «The page sleeps to the end of a timed wait»
    z.context.putImageData(z.image, 0, 0, x, y, w, h);
    if (!z.titleShownAt && width == 640 && height == 480) z.titleShownAt = performance.now();
  };

  // The run's recording so far (main.cpp), as a replay reads it.
  z.session = function() {
    try { return new TextDecoder().decode(FS.readFile('/session.txt')); } catch (e) { return ''; }
  };

  z.started = function(timeOfDay, startMs) {
    z.timeOfDay = timeOfDay;
    z.startMs = startMs;
    status.textContent = '';
  };

  // The touch controls: the keys that the screen in front of the player takes, as buttons
  // (by KeyboardEvent.key in data-key), shown on a touch device or with index.html?touch.
  var controls = document.getElementById('controls');
  var digits = ['1', '2', '3', '4', '5', '6', '7', '8', '9', '0'];
  var keysOf = {
    'none': [],
    'message-box': ['Enter', 'Escape', 'ArrowRight'],
    'yes-no': [],  // the question's own answers, Enter, Esc
    'menu': ['ArrowUp', 'ArrowDown', 'Enter', 'Escape', 'F1', 'F2'],
    'number-field': digits.concat(['Backspace', 'Enter', 'Escape']),
    'lower-game': ['Enter', 'i', 'o', 'p', ' ', 'Escape', 'F2'],
    'gamble': ['Enter', '.', 'i', 'u', 'F2'],
    'upper-game': [' ', 'Enter', 'i', 'Escape', 'F2'],
  };
  z.touch = new URLSearchParams(location.search).has('touch') || navigator.maxTouchPoints > 0 ||
            matchMedia('(pointer: coarse)').matches;
  if (z.touch) document.body.classList.add('touch');
  z.controlsShown = 'none';
  // A yes/no question names its answers' keys (the language's letters).
  // kept on purpose: NOT-BUGS.md, «The program names the screen in front of the player»
  z.showControls = function(context, yes, no) {
    z.controlsShown = context;
    controls.dataset.context = context;
    controls.textContent = '';
    controls.setAttribute('aria-label', words.controls);
    var onScreen = words.keysOn[context] || {};
    var keys = context == 'yes-no' ? [yes, no, 'Enter', 'Escape'] : keysOf[context] || [];
    keys.forEach(function(key) {
      var label = context == 'yes-no' && (key == yes || key == no) ? words.answers[key == yes ? 0 : 1]
                : onScreen[key] || words.keys[key] || [key.toUpperCase(), ''];
      var button = document.createElement('button');
      button.type = 'button';
      button.dataset.key = key;
      button.className = key.length == 1 && key >= '0' && key <= '9' ? 'digit' : '';
      var cap = document.createElement('b');
      cap.textContent = label[0];
      button.appendChild(cap);
      if (label[1]) {
        var word = document.createElement('small');
        word.textContent = label[1];
        button.appendChild(word);
      }
      button.setAttribute('aria-label', label[1] ? label[0] + ' ' + label[1] : label[0]);
      controls.appendChild(button);
    });
  };
  var keyName = 0;
  z.pageKey = function(key) {
    var bytes = new TextEncoder().encode(key);
    if (!keyName) keyName = _malloc(16);
    HEAPU8.set(bytes.subarray(0, 15), keyName);
    HEAPU8[keyName + Math.min(bytes.length, 15)] = 0;
    return _zarvoni_page_key(keyName);
  };
  // A press gives the key at once (a thumb expects it then), never the button's focus.
  controls.addEventListener('pointerdown', function(e) {
    var button = e.target.closest('button');
    if (!button || z.exitCode !== null) return;
    e.preventDefault();
    startAudio();
    z.pageKey(button.dataset.key);
  });
  controls.addEventListener('contextmenu', function(e) { e.preventDefault(); });

  // Gamepads (the Gamepad API's standard layout): polled once a frame while one is
  // connected, nothing otherwise. A press is the button going down; the program maps it
  // (platform/gamepad.h).
  var padsHeld = {};
  var padsPolled = false;
  function pollPads() {
    var pads = navigator.getGamepads ? navigator.getGamepads() : [];
    var any = false;
    for (var p = 0; p < pads.length; ++p) {
      var pad = pads[p];
      if (!pad || !pad.connected) continue;
      any = true;
      var held = padsHeld[pad.index] || (padsHeld[pad.index] = []);
      if (pad.mapping != 'standard') continue;
      for (var b = 0; b < pad.buttons.length && b < 16; ++b) {
        var down = pad.buttons[b].pressed;
        if (down && !held[b] && z.exitCode === null) {
          startAudio();
          _zarvoni_gamepad_button(b);
        }
        held[b] = down;
      }
    }
    padsPolled = any;
    if (any) requestAnimationFrame(pollPads);
  }
  z.pollPads = function() { if (!padsPolled) { padsPolled = true; requestAnimationFrame(pollPads); } };
  window.addEventListener('gamepadconnected', z.pollPads);

  z.toggleFullScreen = function() {
    var stage = document.getElementById('stage');
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(function() {});
    canvas.focus();
  };
  document.getElementById('full-screen').addEventListener('click', z.toggleFullScreen);
  canvas.addEventListener('mousedown', function() { canvas.focus(); });

  // Browsers allow sound only after a gesture: the first key or click starts the audio;
  // the speaker keeps time on the program's clock whether or not it is heard. The output is
  // an AudioWorklet (audio-worklet.js) fed with the speaker's samples from here; where the
  // browser has none (an address that is not a secure context), the older script processor.
  var workletChunk = 512;     // samples rendered at a time for the worklet
  var workletAhead = 1024;    // what the worklet holds or has asked for, at least
  var processorChunk = 1024;  // of the script processor
  var audioBuffer = 0;
  var audioBufferSize = 0;
  // index.html?silent plays without sound, as a machine without a sound card.
  // kept on purpose: NOT-BUGS.md, «In the browser, sound starts with the first key or click»
  var silent = new URLSearchParams(location.search).has('silent');
  function renderAudio(count) {
    if (audioBufferSize < count) {
      if (audioBuffer) _free(audioBuffer);
      audioBuffer = _malloc(count * 4);
      audioBufferSize = count;
    }
    _zarvoni_render_audio(audioBuffer, count);
    var samples = HEAPF32.subarray(audioBuffer >> 2, (audioBuffer >> 2) + count);
    for (var i = 0; i < count; ++i) z.audioPeak = Math.max(z.audioPeak, Math.abs(samples[i]));
    return samples;
  }
  function scriptProcessor(context) {
    var node = context.createScriptProcessor(processorChunk, 0, 1);
    node.onaudioprocess = function(e) {
      var out = e.outputBuffer.getChannelData(0);
      out.set(renderAudio(out.length));
    };
    return node;
  }
  function worklet(context) {
    var node = new AudioWorkletNode(context, 'zarvoni-speaker', {
      numberOfInputs: 0, outputChannelCount: [1],
      processorOptions: {chunk: workletChunk, ahead: workletAhead},
    });
    node.port.onmessage = function(e) {
      var samples = renderAudio(e.data).slice();
      node.port.postMessage(samples, [samples.buffer]);
    };
    return node;
  }
  function startAudio() {
    if (silent || z.exitCode !== null) return;
    if (z.audioContext) {
      // A context made at a press that gave the page no user activation (a gamepad's) waits
      // suspended: a key, click or tap lets it run, unless the program stopped it while quiet.
      if (z.audioContext.state == 'suspended' && !z.audioQuiet) z.audioContext.resume();
      return;
    }
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    var context;
    try { context = new Context(); } catch (e) { return; }
    z.audioContext = context;
    // The program's voice starts once the output runs: its tones then begin where it plays.
    var running = function() {
      if (context.state != 'running' || !z.audioNode || z.audioRate || z.exitCode !== null) return;
      // The program goes on this long before a tone's end, so that its next tone is queued
      // before the output has rendered past it (more than the output's lead varies by).
      z.audioChunk = z.audioOutput == 'worklet' ? workletAhead : processorChunk;
      z.audioRate = context.sampleRate;
    };
    var connect = function(make, name) {
      if (z.exitCode !== null) return;
      z.audioNode = make(context);
      z.audioOutput = name;
      z.audioNode.connect(context.destination);
      running();
    };
    context.onstatechange = running;
    if (context.audioWorklet && window.AudioWorkletNode) {
      context.audioWorklet.addModule('audio-worklet.js').then(function() {
        connect(worklet, 'worklet');
      }).catch(function(e) {
        console.error('zarvoni: the audio worklet did not load, the script processor plays', e);
        connect(scriptProcessor, 'script-processor');
      });
    } else {
      connect(scriptProcessor, 'script-processor');
    }
  }
  // The program stops the output in a quiet while and lets it run again for its next tone.
  z.pauseAudio = function() {
    if (!z.audioContext || z.audioContext.state != 'running') return;
    z.audioQuiet = true;
    z.audioContext.suspend();
  };
  z.resumeAudio = function() {
    z.audioQuiet = false;
    if (z.audioContext && z.audioContext.state == 'suspended') z.audioContext.resume();
  };
  // kept on purpose: NOT-BUGS.md, «In the browser, sound starts with the first key or click»
  window.addEventListener('keydown', startAudio, true);
  window.addEventListener('mousedown', startAudio, true);
  window.addEventListener('touchend', startAudio, true);

  // The program's directory is a working copy of IndexedDB. A replaced file is written
  // through at once; IDBFS stores each file whole, in one transaction per write-through.
  // kept on purpose: NOT-BUGS.md, «The browser keeps ZARVONI.CFG in IndexedDB, one whole file at a time»
  function saved() {
    var waiting = z.whenSaved;
    z.whenSaved = [];
    waiting.forEach(function(f) { f(); });
  }
  z.saveDisk = function() {
    if (z.saving) { z.saveAgain = true; return; }
    z.saving = true;
    FS.syncfs(false, function(error) {
      if (error) console.error('zarvoni: the settings could not be stored in the browser', error);
      z.saving = false;
      if (z.saveAgain) { z.saveAgain = false; z.saveDisk(); } else saved();
    });
  };
  z.afterSaving = function(f) { if (z.saving) z.whenSaved.push(f); else f(); };

  function sameBytes(a, b, from) {
    if (a.length != b.length) return false;
    for (var i = from; i < a.length; ++i) if (a[i] != b[i]) return false;
    return true;
  }
  // The shipped files replace stale copies; the program file keeps a stored copy that
  // differs only in its first 128 bytes: the sum that the player accepted at a self-check.
  function place(path, bytes, from) {
    try { if (sameBytes(FS.readFile(path), bytes, from)) return; } catch (e) {}
    FS.writeFile(path, bytes);
  }
  function placeFiles() {
    FS.readdir('/package').forEach(function(name) {
      if (name != '.' && name != '..') place(programDir + '/' + name, FS.readFile('/package/' + name), 0);
    });
    // kept on purpose: NOT-BUGS.md, «In the browser the program file is the WebAssembly module»
    place(programFile, z.moduleBytes, 128);
  }

  // The program refuses a damaged or foreign ZARVONI.CFG with exit code 3 and the advice to
  // delete it, which a player cannot do to the browser's storage: the page offers it.
  var configFile = programDir + '/ZARVONI.CFG';
  function storedConfig() {
    try { return FS.isFile(FS.stat(configFile).mode); } catch (e) { return false; }
  }

  z.finished = function(code, screen) {
    z.exitCode = code;
    if (z.audioContext) z.audioContext.close();
    // kept on purpose: NOT-BUGS.md, «The browser keeps ZARVONI.CFG in IndexedDB, one whole file at a time»
    z.afterSaving(function() {
      var final = document.getElementById('final');
      final.textContent = screen;
      final.hidden = false;
      var again = document.getElementById('again');
      again.hidden = false;
      // kept on purpose: NOT-BUGS.md, «The page offers to delete a refused ZARVONI.CFG»
      document.getElementById('forget').hidden = !(code == 3 && storedConfig());
      again.focus();
      z.done = true;
    });
  };
  document.getElementById('again').addEventListener('click', function() { location.reload(); });
  document.getElementById('forget').addEventListener('click', function() {
    if (!window.confirm(words.forgetAsk)) return;
    // kept on purpose: NOT-BUGS.md, «The page offers to delete a refused ZARVONI.CFG»
    try { FS.unlink(configFile); } catch (e) {}
    z.saveDisk();
    z.afterSaving(function() { location.reload(); });
  });

  // The module's bytes are the program file too: fetched once, compiled and kept.
  Module.instantiateWasm = function(imports, receive) {
    fetch('zarvoni.wasm').then(function(response) {
      if (!response.ok) throw new Error('zarvoni.wasm: ' + response.status);
      return response.arrayBuffer();
    }).then(function(buffer) {
      z.moduleBytes = new Uint8Array(buffer);
      return WebAssembly.instantiate(buffer, imports);
    }).then(function(result) {
      receive(result.instance, result.module);
    }).catch(function(e) {
      status.textContent = words.notLoaded + e;
    });
    return {};
  };

  Module.onRuntimeInitialized = function() {
    FS.mkdir(programDir);
    FS.mount(IDBFS, {}, programDir);
    FS.syncfs(true, function(error) {
      if (error) console.error('zarvoni: no stored files in this browser', error);
      placeFiles();
      canvas.focus();
      callMain(['--language', language]);
    });
  };
  // Installed, or once visited, the page plays offline (service-worker.js, written by the build).
  if ('serviceWorker' in navigator && location.protocol != 'file:') {
    navigator.serviceWorker.register('service-worker.js').catch(function(e) {
      console.error('zarvoni: the page will not play offline', e);
    });
  }
  Module.onAbort = function(what) { status.textContent = words.error + what; };
})();
