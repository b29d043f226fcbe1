// The page's half of the web backend (web_backend.cpp calls it as Module.zavoPage): the canvas
// and the pointer, the browser's keys and mouse, Web Audio, the working folder kept in the
// browser's IndexedDB, and what a test reads: window.zavoShots and window.zavoExit.
//
// Opened as zavo.html the page runs the desktop in real time on the kept folder. Opened as
// zavo.html#events=<URL-encoded events file> it runs as --headless does, on a fresh copy of
// the samples, and stores each shot's PNG as a data URL in window.zavoShots[NAME].

Module.zavoPage = (function () {
  'use strict';
  var kKeptFolder = '/zavo';
  var kRunFolder = '/run';
  var kSamples = '/samples';
  var kSaveDelay = 200;  // ms after a change before the kept folder is saved
  var kAudioRest = 2000;  // ms of silence after which the audio output is suspended

  var hash = window.location.hash || '';
  var withEvents = hash.indexOf('#events=') === 0;
  var eventsText = '';
  if (withEvents) {
    try {
      eventsText = decodeURIComponent(hash.slice('#events='.length));
    } catch (error) {
      eventsText = '\u0001';  // not an events file: the run refuses it as a bad line
    }
  }

  var screen = document.getElementById('zavo-screen');
  var canvas = document.getElementById('zavo-canvas');
  var arrow = document.getElementById('zavo-pointer');
  var position = document.getElementById('zavo-position');
  var positionRows = 30;
  var message = document.getElementById('zavo-message');
  var context = canvas.getContext('2d', {alpha: false});
  var image = null;
  var box = {width: 640, height: 480};
  var pointer = {shown: false, x: 0, y: 0};
  var waker = null;
  var ready = false;  // the program's code is there to be called
  var audio = null;
  var soundEnds = 0;
  var audioRest = null;
  var saving = {dirty: false, inFlight: false, timer: null, kept: !withEvents, waiters: []};

  window.zavoShots = {};
  window.zavoExit = undefined;
  window.zavoSaved = true;

  function say(text) {
    message.textContent = text;
    message.style.display = text ? 'block' : 'none';
  }

  // ---- Picture -------------------------------------------------------------------------

  // The largest 4:3 box that fits, a whole multiple of 640x480 device pixels where one fits:
  // every mode is shown at the monitor's shape, 320x200 and 640x400 with tall pixels.
  function layout() {
    var ratio = window.devicePixelRatio || 1;
    var across = window.innerWidth, down = window.innerHeight;
    var scale = Math.floor(Math.min(across * ratio / 640, down * ratio / 480));
    var width, height;
    if (scale >= 1) {
      width = 640 * scale / ratio;
      height = 480 * scale / ratio;
    } else if (across * 3 <= down * 4) {
      width = across;
      height = across * 3 / 4;
    } else {
      height = down;
      width = down * 4 / 3;
    }
    box = {width: width, height: height};
    screen.style.width = width + 'px';
    screen.style.height = height + 'px';
    screen.style.left = Math.floor((across - width) / 2) + 'px';
    screen.style.top = Math.floor((down - height) / 2) + 'px';
    arrow.style.width = (arrow.width * width / 640) + 'px';
    arrow.style.height = (arrow.height * height / 480) + 'px';
    position.style.fontSize = (height / positionRows) + 'px';
    placePointer();
  }

  function placePointer() {
    arrow.style.display = pointer.shown ? 'block' : 'none';
    arrow.style.transform =
        'translate(' + (pointer.x * box.width / 640) + 'px,' + (pointer.y * box.height / 480) + 'px)';
  }

  function showPicture(rgba, width, height) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      image = null;
    }
    if (!image) image = context.createImageData(width, height);
    image.data.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
    context.putImageData(image, 0, 0);
  }

  function setArrow(rgba, width, height) {
    arrow.width = width;
    arrow.height = height;
    var picture = new ImageData(width, height);
    picture.data.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
    arrow.getContext('2d').putImageData(picture, 0, 0);
    layout();
  }

  function showPointer(shown, x, y) {
    pointer = {shown: !!shown, x: x, y: y};
    placePointer();
  }

  // Where the history's view is while paged back, one text row high over the top right corner;
  // never in the picture, so never in a screenshot.
  function showPosition(text, rows) {
    positionRows = rows > 0 ? rows : 30;
    position.textContent = text;
    position.style.fontSize = (box.height / positionRows) + 'px';
    position.style.display = text ? 'block' : 'none';
  }

  // ---- Input ---------------------------------------------------------------------------

  function wakeProgram() {
    if (!waker) return;
    var wake = waker;
    waker = null;
    setTimeout(wake, 0);
  }

  function sleep(ms, wakeUp) {
    var done = false;
    var finish = function () {
      if (done) return;
      done = true;
      clearTimeout(timer);
      if (waker === finish) waker = null;
      wakeUp();
    };
    var timer = null;
    if (ms < 0) {
      // The program only polls: nothing but input can change what it does, so no timer runs.
      waker = finish;
    } else if (ms === 0) {
      // A breath between two stretches of a run with events: a message is not held back to
      // 4 ms as nested timers are.
      var channel = new MessageChannel();
      channel.port1.onmessage = finish;
      channel.port2.postMessage(0);
    } else {
      timer = setTimeout(finish, ms);
      waker = finish;
    }
  }

  function withText(text, call) {
    var size = lengthBytesUTF8(text) + 1;
    var copy = _malloc(size);
    stringToUTF8(text, copy, size);
    try {
      return call(copy);
    } finally {
      _free(copy);
    }
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen();
    }
  }

  // The program's answer for a key: 0 the browser's, 1 taken, 2 full screen and 3 a paste,
  // which only the page can do (the browser's paste event brings the text).
  var kFullScreen = 2, kPaste = 3;

  function onKey(event) {
    if (!ready || event.isComposing) return;
    startAudio();
    var taken = withText(event.key, function (key) {
      return withText(event.code || '', function (code) {
        return Module._zavo_web_key(key, code, event.ctrlKey ? 1 : 0, event.altKey ? 1 : 0,
                                    event.shiftKey ? 1 : 0, event.metaKey ? 1 : 0,
                                    event.repeat ? 1 : 0);
      });
    });
    if (taken === kPaste) return;
    if (taken === kFullScreen) {
      if (!event.repeat) toggleFullscreen();
      event.preventDefault();
      return;
    }
    if (taken) {
      event.preventDefault();
      wakeProgram();
    }
  }

  function buttonsOf(event) {
    return (event.buttons & 1 ? 1 : 0) | (event.buttons & 2 ? 2 : 0);
  }

  // A button change is a pointerdown or pointerup for the first and last button, and a
  // pointermove with `button` set for the ones in between.
  function onPointer(event) {
    if (!ready) return;
    var rect = canvas.getBoundingClientRect();
    if (rect.width <= 0 || rect.height <= 0) return;
    var change = event.type !== 'pointermove' || event.button !== -1;
    if (event.type === 'pointerdown') {
      startAudio();
      screen.setPointerCapture(event.pointerId);
      screen.focus();
    }
    var taken = Module._zavo_web_pointer((event.clientX - rect.left) / rect.width,
                                         (event.clientY - rect.top) / rect.height,
                                         change ? buttonsOf(event) : -1, event.shiftKey ? 1 : 0);
    if (taken) {
      if (change) event.preventDefault();
      wakeProgram();
    }
  }

  // A notch of a mouse's wheel is about 100 pixels or 3 lines; a touchpad sends a little at a
  // time, so what is short of a step waits for the next turn in the same direction.
  var wheelRest = 0;
  var wheelUnit = [100, 3, 1];

  function onWheel(event) {
    if (!ready) return;
    var rect = canvas.getBoundingClientRect();
    if (rect.width <= 0 || rect.height <= 0) return;
    event.preventDefault();
    var turned = -event.deltaY / (wheelUnit[event.deltaMode] || 1);
    if (turned * wheelRest < 0) wheelRest = 0;
    wheelRest += turned;
    var steps = Math.trunc(wheelRest);
    if (steps === 0) return;
    wheelRest -= steps;
    if (Module._zavo_web_wheel((event.clientX - rect.left) / rect.width,
                               (event.clientY - rect.top) / rect.height, steps,
                               event.shiftKey ? 1 : 0)) {
      wakeProgram();
    }
  }

  // The browser's paste (its keys, its menu), typed where the program reads keys.
  function onPaste(event) {
    if (!ready || !event.clipboardData) return;
    var text = event.clipboardData.getData('text/plain');
    event.preventDefault();
    if (!text) return;
    if (withText(text, function (copy) { return Module._zavo_web_paste(copy); })) wakeProgram();
  }

  function listen() {
    window.addEventListener('resize', layout);
    window.addEventListener('keydown', onKey);
    screen.addEventListener('pointermove', onPointer);
    screen.addEventListener('pointerdown', onPointer);
    screen.addEventListener('pointerup', onPointer);
    screen.addEventListener('wheel', onWheel, {passive: false});
    document.addEventListener('paste', onPaste);
    screen.addEventListener('contextmenu', function (event) { event.preventDefault(); });
    window.addEventListener('pagehide', function () { saveFolder(); });
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') saveFolder();
    });
  }

  // ---- Sound ---------------------------------------------------------------------------

  // Browsers let a page sound only after the user has pressed something on it.
  function startAudio() {
    if (withEvents || audio) return;
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      audio = new Context({sampleRate: 44100});
    } catch (error) {
      try {
        audio = new Context();
      } catch (again) {
        audio = null;
      }
    }
    if (audio) restAudioSoon();
  }

  // An output left running costs CPU while the desktop sits idle: it is suspended a while after
  // the last sound, and play() resumes it.
  function restAudioSoon() {
    clearTimeout(audioRest);
    audioRest = setTimeout(function () {
      if (audio && audio.state === 'running' && audio.currentTime >= soundEnds) audio.suspend();
    }, Math.max(0, soundEnds - audio.currentTime) * 1000 + kAudioRest);
  }

  // One stretch of the square wave, played after the stretches already given.
  function play(samples, count, rate) {
    if (!audio) return;
    if (audio.state === 'suspended') audio.resume();
    var buffer = audio.createBuffer(1, count, rate);
    var wave = buffer.getChannelData(0);
    var from = HEAP16.subarray(samples >> 1, (samples >> 1) + count);
    for (var i = 0; i < count; ++i) wave[i] = from[i] / 32768;
    var source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.destination);
    var start = Math.max(audio.currentTime + 0.02, soundEnds);
    source.start(start);
    soundEnds = start + count / rate;
    restAudioSoon();
  }

  // ---- Files ---------------------------------------------------------------------------

  function copyTree(from, to) {
    FS.mkdirTree(to);
    FS.readdir(from).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var source = from + '/' + name, target = to + '/' + name;
      if (FS.isDir(FS.stat(source).mode)) {
        copyTree(source, target);
      } else {
        FS.writeFile(target, FS.readFile(source));
      }
    });
  }

  function entries(folder) {
    return FS.readdir(folder).filter(function (name) { return name !== '.' && name !== '..'; });
  }

  // The kept folder is written to IndexedDB shortly after each change, one save at a time.
  function folderChanged(path) {
    if (path.charAt(0) !== '/') path = FS.cwd() + '/' + path;
    if (!saving.kept || path.indexOf(kKeptFolder + '/') !== 0) return;
    saving.dirty = true;
    window.zavoSaved = false;
    if (!saving.timer && !saving.inFlight) saving.timer = setTimeout(saveFolder, kSaveDelay);
  }

  // `then`, when given, is called once everything changed so far is saved (or cannot be).
  function saveFolder(then) {
    if (typeof then === 'function') saving.waiters.push(then);
    if (saving.timer) {
      clearTimeout(saving.timer);
      saving.timer = null;
    }
    if (saving.inFlight) return;
    if (!saving.kept || !saving.dirty) {
      var waiters = saving.waiters;
      saving.waiters = [];
      waiters.forEach(function (waiter) { waiter(); });
      return;
    }
    saving.dirty = false;
    saving.inFlight = true;
    FS.syncfs(false, function (error) {
      saving.inFlight = false;
      // A file that went away while it was being saved (the colour file's replacement, renamed
      // over it) fails the save: the change that did it asks for the next one.
      if (error) saving.dirty = true;
      if (saving.dirty) {
        saving.timer = setTimeout(saveFolder, kSaveDelay);
        return;
      }
      window.zavoSaved = true;
      saveFolder();
    });
  }

  // Every change of the file system goes through these; each is told to folderChanged.
  function watchFolder() {
    var watch = function (name, changed) {
      var original = FS[name];
      FS[name] = function () {
        var result = original.apply(FS, arguments);
        var paths = changed.apply(null, arguments);
        for (var i = 0; i < paths.length; ++i) {
          if (typeof paths[i] === 'string') folderChanged(paths[i]);
        }
        return result;
      };
    };
    var kWriting = 3 | 512;  // O_WRONLY, O_RDWR, O_TRUNC
    watch('write', function (stream) { return [stream.path]; });
    watch('open', function (path, flags) {
      return typeof flags === 'number' && (flags & kWriting) ? [path] : [];
    });
    watch('truncate', function (path) { return [path]; });
    watch('ftruncate', function (fd) {
      var stream = FS.getStream(fd);
      return stream ? [stream.path] : [];
    });
    watch('rename', function (from, to) { return [from, to]; });
    watch('unlink', function (path) { return [path]; });
    watch('rmdir', function (path) { return [path]; });
    watch('mkdir', function (path) { return [path]; });
  }

  // At the start of main: the run's folder. The kept one is read back from IndexedDB, and
  // made from the samples the first time (or when it has been emptied).
  function prepareFolder(done) {
    if (withEvents) {
      copyTree(kSamples, kRunFolder);
      done();
      return;
    }
    FS.mkdir(kKeptFolder);
    FS.mount(IDBFS, {}, kKeptFolder);
    FS.syncfs(true, function (error) {
      if (error) {
        saving.kept = false;
        say('This browser keeps no files for the page: changes are lost on reload.');
      }
      watchFolder();
      if (entries(kKeptFolder).length === 0) copyTree(kSamples, kKeptFolder);
      done();
    });
  }

  // ---- Runs with events and the end ----------------------------------------------------

  function dataUrl(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return 'data:image/png;base64,' + btoa(text);
  }

  function publishShot(name, file) {
    window.zavoShots[name] = dataUrl(FS.readFile(file));
    FS.unlink(file);
  }

  function download(file, name) {
    var blob = new Blob([FS.readFile(file)], {type: 'image/png'});
    var link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
  }

  function ended(status, why) {
    pointer.shown = false;
    placePointer();
    screen.style.cursor = 'default';
    if (audio) audio.close();
    audio = null;
    var text = 'ZAVO has ended' + (status ? ' (status ' + status + ')' : '') +
               (why ? ': ' + why : '') + '. Reload the page to start it again.';
    say(text);
    saveFolder(function () { window.zavoExit = status; });
    document.title = 'ZAVO (ended)';
  }

  function civilNow() {
    var now = new Date();
    return Date.UTC(now.getFullYear(), now.getMonth(), now.getDate(), now.getHours(),
                    now.getMinutes(), now.getSeconds()) / 1000;
  }

  function text(what) {
    if (what === 'mode') return withEvents ? 'events' : 'desktop';
    if (what === 'events') return eventsText;
    if (what === 'folder') return withEvents ? kRunFolder : kKeptFolder;
    return '';
  }

  say('');
  layout();
  listen();
  Module.onRuntimeInitialized = function () { ready = true; };
  Module.print = function (line) { console.log(line); };
  Module.printErr = function (line) { console.warn(line); };

  return {
    text: text,
    prepareFolder: prepareFolder,
    civilNow: civilNow,
    showPicture: showPicture,
    setArrow: setArrow,
    showPointer: showPointer,
    showPosition: showPosition,
    play: play,
    sleep: sleep,
    download: download,
    publishShot: publishShot,
    ended: ended,
  };
})();
