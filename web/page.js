// The page around one program: the window's canvas and its controls (close,
// minimise, maximise, restore, a size), the status line, the program's error lines and
// its message boxes. The layer's browser backend (platform/web/) calls the
// methods of Module.page; the controls queue events that it takes.
(function () {
  'use strict';
  const $ = (id) => document.getElementById(id);
  const program = document.body.dataset.program;
  const canvas = $('canvas');
  const context = canvas.getContext('2d');
  const controls = ['close', 'minimize', 'maximize', 'restore', 'width', 'height', 'resize'].map($);
  const Kind = {
    close: 0, resized: 1, minimized: 2, restored: 3, maximized: 4, exposed: 5, clock: 6,
  };
  // The keys of the program's clock, as the desktop window has them: Space
  // pauses and resumes, the Right arrow steps one tick while paused, + and -
  // change the speed, 0 or = bring it back to 1x. They are the page's, not
  // the program's (which takes no keys).
  const ClockKey = { pauseOrResume: 0, step: 1, faster: 2, slower: 3, normalSpeed: 4 };
  const clockKeys = {
    ' ': ClockKey.pauseOrResume, ArrowRight: ClockKey.step, '+': ClockKey.faster,
    '-': ClockKey.slower, '0': ClockKey.normalSpeed, '=': ClockKey.normalSpeed,
  };
  const State = ['hidden', 'normal', 'minimized', 'maximized'];

  function setStatus(text) { $('status').textContent = text; }
  function enable(on) { controls.forEach((control) => { control.disabled = !on; }); }

  // One canvas pixel per framebuffer pixel; on a screen of more than one
  // device pixel per CSS pixel, each is shown as a whole number of them.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.max(1, Math.floor(ratio));
    canvas.style.width = (canvas.width * scale) / ratio + 'px';
    canvas.style.height = (canvas.height * scale) / ratio + 'px';
  }
  window.addEventListener('resize', fitCanvas);

  function showState(state) {
    $('window').dataset.state = State[state] || 'normal';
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
    // The program's clock as the layer last said: its ticks so far and
    // whether it is paused (PLATFORM_START=tick or tick,paused starts
    // there); null until it first says, after its first tick or once a run
    // ahead to PLATFORM_START's tick has got there.
    tick: null,
    paused: null,
    clock(tick, paused) {
      page.tick = tick;
      page.paused = paused;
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
      canvas.width = width;
      canvas.height = height;
      fitCanvas();
      enable(true);
      setStatus(program + ' is running');
    },
    destroy() {
      enable(false);
    },
    setState(state, width, height) {
      showState(state);
      if (State[state] === 'normal') {
        $('width').value = width;
        $('height').value = height;
      }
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
      if (last && !page.presented++) page.firstFrameAt = performance.now();
      page.putTime += performance.now() - started;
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
    const key = clockKeys[event.key];
    if (key === undefined || (event.repeat && key === ClockKey.pauseOrResume)) return;
    event.preventDefault();
    page.push(Kind.clock, key);
  });
  // A side of the client area as the window can have it: a whole number of
  // pixels up to the window's largest, 16384, whatever is entered (a number
  // that is none is the least).
  const side = (value, least) => Math.min(16384, Math.max(least, Math.floor(Number(value)) || 0));
  $('close').onclick = () => page.push(Kind.close);
  $('minimize').onclick = () => page.push(Kind.minimized);
  // Maximised, the window fills what the page has from the canvas's corner
  // to the right and bottom edges of the browser's window, less the margin
  // the page keeps on the left, in framebuffer pixels (fitCanvas's scale).
  $('maximize').onclick = () => {
    const ratio = window.devicePixelRatio || 1;
    const pixels = ratio / Math.max(1, Math.floor(ratio));
    const corner = $('client').getBoundingClientRect();
    const width = document.documentElement.clientWidth - 2 * corner.left;
    const height = document.documentElement.clientHeight - corner.top - corner.left;
    page.push(Kind.maximized, side(width * pixels, 1), side(height * pixels, 1));
  };
  $('restore').onclick = () => page.push(Kind.restored);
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
