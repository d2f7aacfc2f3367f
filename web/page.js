// The page around one program: the window's canvas and its controls (close,
// minimise, maximise, restore, a size), the clock's buttons and readout, the
// status line, the program's error lines and its message boxes. The layer's
// browser backend (platform/web/) calls the methods of Module.page; the
// controls queue events that it takes.
(function () {
  'use strict';
  const $ = (id) => document.getElementById(id);
  const program = document.body.dataset.program;
  const canvas = $('canvas');
  const context = canvas.getContext('2d');
  const controls = ['close', 'minimize', 'maximize', 'restore', 'width', 'height', 'resize',
    'pause', 'back', 'forward', 'slower', 'faster', 'goto-tick', 'goto-go'].map($);
  const Kind = {
    close: 0, resized: 1, minimized: 2, restored: 3, maximized: 4, exposed: 5, clock: 6,
  };
  // The keys of the program's clock, as the desktop window has them: Space
  // pauses and resumes, the Right arrow steps one tick (pausing first), +
  // and - change the speed, 0 or = bring it back to 1x. They are the
  // page's, not the program's (which takes no keys).
  const ClockKey = { pauseOrResume: 0, step: 1, faster: 2, slower: 3, normalSpeed: 4 };
  const clockKeys = {
    ' ': ClockKey.pauseOrResume, ArrowRight: ClockKey.step, '+': ClockKey.faster,
    '-': ClockKey.slower, '0': ClockKey.normalSpeed, '=': ClockKey.normalSpeed,
  };
  // The page's own keys: the Left arrow goes one tick back, Z to the next
  // zoom.
  const pageKeys = { ArrowLeft: () => back(), z: () => nextZoom() };
  const State = ['hidden', 'normal', 'minimized', 'maximized'];

  function setStatus(text) { show('status', text); }
  function enable(on) { controls.forEach((control) => { control.disabled = !on; }); }

  const query = new URLSearchParams(location.search);
  // A scripted session runs its own steps: the address does not follow it.
  const scripted = query.has('PLATFORM_SCRIPT');

  // The zoom: 0 fits the window to the page, 1 to 4 are the screen's
  // (device) pixels a side for each pixel of the frame.
  const zooms = [0, 1, 2, 3, 4];
  let zoom = zooms.includes(Number(query.get('zoom'))) ? Number(query.get('zoom')) : 0;

  // The room the canvas has in CSS pixels: the page's width, and its height
  // below the window's top less what the window shows besides the canvas
  // (its title bar, buttons and readout), less the page's margins.
  function roomForCanvas() {
    const root = document.documentElement;
    const frame = $('window');
    const margins = getComputedStyle(document.body);
    const sides = frame.offsetWidth - frame.clientWidth;
    const top = frame.getBoundingClientRect().top + window.scrollY;
    const besides = frame.offsetHeight - canvas.offsetHeight;
    return {
      width: root.clientWidth - parseFloat(margins.marginLeft) - parseFloat(margins.marginRight) - sides,
      height: root.clientHeight - top - besides - parseFloat(margins.marginBottom),
    };
  }

  // The canvas keeps one canvas pixel per framebuffer pixel. Fitted, it is
  // shown as the most whole device pixels per canvas pixel that the room
  // holds, so that it is sharp at any device pixel ratio; where the room is
  // smaller than the frame at one CSS pixel a pixel (a phone, a small
  // frame in another page), it is scaled down smoothly to the room instead.
  function fitCanvas() {
    const width = canvas.width;
    const height = canvas.height;
    if (!width || !height || $('window').dataset.state === 'minimized') return;
    const ratio = window.devicePixelRatio || 1;
    // What the window shows besides the canvas wraps with its width: a
    // second pass measures it at the width the first gave.
    for (let pass = 0; pass < 2; ++pass) {
      let pixels = zoom;
      if (!zoom) {
        const room = roomForCanvas();
        const scale = Math.min(room.width / width, Math.max(room.height, 100) / height);
        const whole = Math.floor(scale * ratio + 1e-9);
        pixels = scale >= 1 && whole >= 1 ? whole : scale * ratio;
      }
      canvas.dataset.scale = Number.isInteger(pixels) ? 'whole' : 'smooth';
      canvas.dataset.pixels = String(pixels);
      canvas.style.width = cssPixels((width * pixels) / ratio);
      canvas.style.height = cssPixels((height * pixels) / ratio);
    }
    alignCanvas(ratio);
  }

  // A canvas pixel falls on whole device pixels only where the canvas's
  // corner does: the browser rounds the corner and the far edge of the
  // canvas to device pixels, and a corner half way between two would leave
  // a row or column out. It is moved on to the next place that is whole
  // (by a few CSS pixels at most: 3 at a ratio of 1.25 from 17).
  function alignCanvas(ratio) {
    canvas.style.left = '0px';
    canvas.style.top = '0px';
    const box = canvas.getBoundingClientRect();
    canvas.style.left = cssPixels(nudge(box.left + window.scrollX, ratio));
    canvas.style.top = cssPixels(nudge(box.top + window.scrollY, ratio));
  }
  // The layout places boxes in 64ths of a CSS pixel: the least such step
  // from `at` to a place that is a whole number of device pixels (at a
  // ratio of 1.25, on 4 CSS pixels in 4), or none where none is near.
  function nudge(at, ratio) {
    for (let step = 0; step < 64 * 8; ++step) {
      const device = (at + step / 64) * ratio;
      if (Math.abs(device - Math.round(device)) < 1e-6) return step / 64;
    }
    return 0;
  }
  // A length as the layout keeps it, rounded up to 64ths of a CSS pixel,
  // so that the browser never makes a canvas a fraction of a device pixel
  // smaller than it was meant to be.
  const cssPixels = (length) => Math.ceil(length * 64 - 1e-6) / 64 + 'px';
  window.addEventListener('resize', fitCanvas);
  window.addEventListener('load', fitCanvas);

  function showZoom() { $('zoom').textContent = zoom ? '\u00D7' + zoom : 'Fit'; }
  function nextZoom() {
    zoom = zooms[(zooms.indexOf(zoom) + 1) % zooms.length];
    showZoom();
    fitCanvas();
    followClock(true);
  }
  showZoom();

  function showState(state) {
    $('window').dataset.state = State[state] || 'normal';
  }

  // The program's clock as the page knows it: the tick (timer messages
  // handled, or the one a step lets through), the speed, paused or not.
  const timerMs = Number(document.body.dataset.timerMs);
  const turnsOnPaint = document.body.dataset.turnsOn === 'paint';
  const [angleStep, angleUnit] = document.body.dataset.angleStep.split(' ');
  const clock = { tick: null, paused: false, speed: '1x' };

  // The angle the picture has turned by at a tick: a step a tick, or a
  // step a paint, the first paint coming before the first tick.
  function angleText(tick) {
    const turned = (tick + (turnsOnPaint ? 1 : 0)) * Number(angleStep);
    if (angleUnit === 'deg') return `angle ${Number(turned.toFixed(3))}\u00B0`;
    return `angle ${turned.toFixed(2)} rad (${((turned * 180) / Math.PI).toFixed(1)}\u00B0)`;
  }

  // The readout is written on every tick: only what has changed is
  // written, and as the data of the text it has (not a new text), so that
  // the page lays out and paints no more than the few words that change.
  const shown = new Map();
  function show(id, text, property = 'textContent') {
    const key = id + '.' + property;
    if (shown.get(key) === text) return;
    shown.set(key, text);
    const element = $(id);
    if (property.startsWith('data-')) element.setAttribute(property, text);
    else if (property !== 'textContent') element[property] = text;
    else if (element.childNodes.length === 1 && element.firstChild.nodeType === Node.TEXT_NODE) element.firstChild.data = text;
    else element.textContent = text;
  }
  function showClock() {
    const known = clock.tick !== null;
    show('readout-tick', known ? `tick ${clock.tick}` : 'tick -');
    show('readout-time', known ? `${((clock.tick * timerMs) / 1000).toFixed(timerMs % 100 ? 2 : 1)} s` : '');
    show('readout-speed', clock.speed);
    show('readout-state', clock.paused ? 'paused' : 'running');
    show('readout-angle', known ? angleText(clock.tick) : '');
    show('pause', clock.paused ? 'Resume' : 'Pause');
    show('pause', (clock.paused ? 'Resume' : 'Pause') + ' (Space)', 'title');
    show('readout-state', clock.paused ? 'yes' : 'no', 'data-paused');
    if (page.exitCode === null && page.presented) show('status', program + (clock.paused ? ' is paused' : ' is running'));
  }

  // Running, the readout is written four times a second at most: its words,
  // laid out and painted on every tick, cost the page's main thread about
  // as much again as the tick's frame. Paused, paused or resumed just now,
  // it is written at once.
  const readoutEvery = 250;
  let readoutAt = -Infinity;
  let readoutTimer = null;
  function showClockSoon(now) {
    const time = performance.now();
    if (now || clock.paused || time - readoutAt >= readoutEvery) {
      clearTimeout(readoutTimer);
      readoutTimer = null;
      readoutAt = time;
      showClock();
    } else if (readoutTimer === null) {
      readoutTimer = setTimeout(() => showClockSoon(true), readoutEvery - (time - readoutAt));
    }
  }

  // The address keeps the moment: PLATFORM_START=TICK (and ",paused"), the
  // speed if not 1x, the zoom if not the fit, and the client area if the
  // window was resized, so that opening a copy of it starts the program at
  // that tick. Browsers limit how often a page may replace its address:
  // while the clock runs, at most once a second.
  function addressFor(tick, paused) {
    const settings = new URLSearchParams(location.search);
    settings.set('PLATFORM_START', paused ? `${tick},paused` : String(tick));
    if (zoom) settings.set('zoom', String(zoom)); else settings.delete('zoom');
    if (clock.speed !== '1x') settings.set('speed', clock.speed.replace(/x$/, '')); else settings.delete('speed');
    if (page.client && page.client.join('x') !== page.firstClient.join('x'))
      settings.set('PLATFORM_CLIENT', page.client.join('x'));
    // Written as people write them: 40,paused, 1/2 and embed, not
    // 40%2Cpaused, 1%2F2 and embed=.
    const query = settings.toString().replace(/%2C/gi, ',').replace(/%2F/gi, '/').replace(/=(&|$)/g, '$1');
    return location.pathname + '?' + query + location.hash;
  }
  let addressAt = -Infinity;
  function followClock(now) {
    if (scripted || page.leaving || page.exitCode !== null || clock.tick === null) return;
    const time = performance.now();
    if (!now && !clock.paused && time - addressAt < 1000) return;
    addressAt = time;
    const address = addressFor(clock.tick, clock.paused);
    if (address !== location.pathname + location.search + location.hash) history.replaceState(null, '', address);
  }

  // Any tick, exactly: the program is started afresh at that tick, paused
  // (it runs to it on the virtual clock before it shows a frame).
  function goTo(tick) {
    if (page.leaving || !Number.isFinite(tick)) return;
    page.leaving = true;
    enable(false);
    // PLATFORM_START's furthest tick.
    const target = Math.min(100000, Math.max(0, Math.floor(tick)));
    setStatus(`${program} is going to tick ${target}`);
    location.replace(addressFor(target, true));
  }
  // The speed the address asks for (speed=2, speed=1/4), from 1/8 to 8,
  // given with the first frame by the clock's keys.
  function startSpeed() {
    const asked = /^(1\/)?(1|2|4|8)$/.exec(query.get('speed') || '');
    if (!asked) return;
    const log2 = Math.log2(Number(asked[2])) * (asked[1] ? -1 : 1);
    for (let i = 0; i < Math.abs(log2); ++i) page.push(Kind.clock, log2 > 0 ? ClockKey.faster : ClockKey.slower);
  }
  function back() {
    if (clock.tick !== null) goTo(clock.tick - 1);
  }
  function forward() {
    if (!clock.paused) page.push(Kind.clock, ClockKey.pauseOrResume);
    page.push(Kind.clock, ClockKey.step);
  }

  // A line the layer says of the clock ("PROGRAM: clock paused: tick 12,
  // speed 1x, paused") goes to the readout and the console, not among the
  // errors.
  const clockLine = new RegExp(`^${program}: clock ([^:]+): tick (\\d+), speed (\\S+?)(, paused)?$`);
  function takeClockLine(text) {
    const said = clockLine.exec(text);
    if (!said) return false;
    clock.tick = Number(said[2]);
    clock.speed = said[3];
    clock.paused = said[4] !== undefined;
    showClock();
    followClock(true);
    return true;
  }

  const page = {
    events: [],
    wake: null,
    presented: 0,
    firstFrameAt: null,  // performance.now() of the first present
    putTime: 0,  // milliseconds spent putting frames into the canvas
    busy: 0,  // milliseconds the program ran between its waits
    resumedAt: performance.now(),
    exitCode: null,
    leaving: false,  // going to another tick: the page is being replaced
    client: null,  // the client area in the normal state, [width, height]
    firstClient: null,
    // The program's clock as the layer last said: its ticks so far and
    // whether it is paused (PLATFORM_START=tick or tick,paused starts
    // there); null until it first says, after its first tick or once a run
    // ahead to PLATFORM_START's tick has got there.
    tick: null,
    paused: null,
    clock(tick, paused) {
      page.tick = tick;
      page.paused = paused;
      if (clock.tick === tick && clock.paused === paused) return;
      const turned = clock.paused !== paused;
      clock.tick = tick;
      clock.paused = paused;
      showClockSoon(turned);
      followClock(paused);
    },
    push(kind, width = 0, height = 0) {
      page.events.push({ kind, width, height });
      if (page.wake) page.wake();
    },
    create(title, width, height) {
      document.title = title;
      $('caption').textContent = title;
      $('width').value = width;
      $('height').value = height;
      page.client = [width, height];
      page.firstClient = page.firstClient || [width, height];
      canvas.width = width;
      canvas.height = height;
      fitCanvas();
      enable(true);
      setStatus(program + ' is running');
      showClock();
    },
    destroy() {
      enable(false);
    },
    setState(state, width, height) {
      showState(state);
      if (State[state] === 'normal') {
        $('width').value = width;
        $('height').value = height;
        page.client = [width, height];
      }
      fitCanvas();
    },
    // A strip of a frame's changed rows; `last` ends the frame.
    put(bytes, x, y, width, height, frameWidth, frameHeight, last) {
      if (canvas.width !== frameWidth || canvas.height !== frameHeight) {
        canvas.width = frameWidth;
        canvas.height = frameHeight;
        fitCanvas();
      }
      const started = performance.now();
      const pixels = new Uint8ClampedArray(bytes.buffer, bytes.byteOffset, bytes.length);
      context.putImageData(new ImageData(pixels, width, height), x, y);
      if (last && !page.presented++) {
        page.firstFrameAt = performance.now();
        showClock();
        startSpeed();
      }
      page.putTime += performance.now() - started;
      if (last) followClock(false);
    },
    messageBox(caption, text, type, answered) {
      const dialog = $('dialog');
      $('dialog-caption').textContent = caption;
      $('dialog-text').textContent = text;
      dialog.dataset.error = (type & 0xF0) === 0x10 ? 'yes' : 'no';
      const ok = $('dialog-ok');
      ok.onclick = () => { dialog.close(); };
      dialog.onclose = () => { dialog.onclose = null; answered(); };
      dialog.showModal();
      ok.focus();
    },
    offerDownload(path, bytes) {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
      link.download = path.replace(/^.*\//, '');
      link.textContent = 'Download ' + link.download;
      const item = document.createElement('li');
      item.appendChild(link);
      $('downloads').appendChild(item);
      link.click();
    },
    ended(code) {
      if (page.exitCode !== null) return;
      page.exitCode = code;
      enable(false);
      setStatus(program + ' ended with exit code ' + code);
      $('status').dataset.exit = String(code);
    },
  };

  document.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.altKey || event.metaKey || event.target.tagName === 'INPUT') return;
    if (page.exitCode !== null || page.leaving || !page.presented) return;
    const name = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    const key = clockKeys[event.key];
    if (pageKeys[name]) {
      event.preventDefault();
      if (!event.repeat) pageKeys[name]();
      return;
    }
    if (key === undefined || (event.repeat && key === ClockKey.pauseOrResume)) return;
    event.preventDefault();
    if (key === ClockKey.step) forward();
    else page.push(Kind.clock, key);
  });
  // A side of the client area as the window can have it: a whole number of
  // pixels up to the window's largest, 16384, whatever is entered (a number
  // that is none is the least).
  const side = (value, least) => Math.min(16384, Math.max(least, Math.floor(Number(value)) || 0));
  $('close').onclick = () => page.push(Kind.close);
  $('minimize').onclick = () => page.push(Kind.minimized);
  // Maximised, the window with its buttons and readout fills the page's
  // width and its height below the window's top, less the page's margins,
  // with a canvas pixel as the whole number of device pixels nearest below
  // the ratio (at least one), which fitCanvas then gives it.
  $('maximize').onclick = () => {
    const ratio = window.devicePixelRatio || 1;
    const pixels = ratio / Math.max(1, Math.floor(ratio));
    // What the window shows besides the canvas, laid out at the full width
    // it is about to have (its buttons in fewer rows).
    canvas.style.width = cssPixels(roomForCanvas().width);
    const room = roomForCanvas();
    page.push(Kind.maximized, side(room.width * pixels, 1), side(room.height * pixels, 1));
  };
  $('restore').onclick = () => page.push(Kind.restored);
  $('pause').onclick = () => page.push(Kind.clock, ClockKey.pauseOrResume);
  $('forward').onclick = forward;
  $('back').onclick = back;
  $('slower').onclick = () => page.push(Kind.clock, ClockKey.slower);
  $('faster').onclick = () => page.push(Kind.clock, ClockKey.faster);
  $('zoom').onclick = nextZoom;
  $('goto-go').onclick = () => {
    const value = $('goto-tick').value;
    if (value !== '') goTo(Number(value));
  };
  $('resize').onclick = () => {
    page.push(Kind.resized, side($('width').value, 0), side($('height').value, 0));
  };
  enable(false);

  // Standard error is the page's list of error lines, not a terminal (so
  // that no progress line is drawn there): bytes of UTF-8 up to each newline.
  let errorBytes = [];
  function errorByte(byte) {
    if (byte === null || byte === 10) {
      if (errorBytes.length) errorLine(new TextDecoder().decode(new Uint8Array(errorBytes)));
      errorBytes = [];
    } else {
      errorBytes.push(byte);
    }
  }

  function errorLine(text) {
    if (takeClockLine(text)) {
      console.log(text);
      return;
    }
    console.error(text);
    const line = document.createElement('div');
    line.textContent = text;
    $('errors').appendChild(line);
  }

  window.Module = Object.assign(window.Module || {}, {
    page,
    thisProgram: program,
    print: (text) => console.log(text),
    printErr: errorLine,
    stderr: errorByte,
    onExit: (code) => page.ended(code),
    onAbort: (what) => { errorLine(program + ': stopped: ' + what); page.ended('abort'); },
  });
  window.platformPage = page;
  // A program that ends (exit) while resuming from a wait ends by throwing
  // emscripten's ExitStatus through the page's timer: the end is shown
  // already, so it is no error of the page.
  const isExit = (value) => value && value.name === 'ExitStatus';
  window.addEventListener('error', (event) => { if (isExit(event.error)) event.preventDefault(); });
  window.addEventListener('unhandledrejection', (event) => { if (isExit(event.reason)) event.preventDefault(); });
  setStatus(program + ' is starting');
})();
