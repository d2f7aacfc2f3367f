// The page a class drives: the clock's buttons and keys, the readout beside
// the picture, any tick exactly (a fresh program run to it), the address
// that keeps the moment, and the window fitted to a phone, to a frame in
// another page and to screens of any device pixel ratio, sharp.
'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const h = require('./harness.js');
const { decodePng, firstDifference } = require('./png.js');

const checkout = path.resolve(__dirname, '..', '..');
const folder = h.scratchFolder();
const live = h.sharedSiteAndBrowser();
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The native headless frames, each made once.
const frames = new Map();
function nativeFrame(program, tick) {
  const key = `${program}/${tick}`;
  if (!frames.has(key)) frames.set(key, h.nativeFrame(program, tick, null, folder));
  return frames.get(key);
}

// What the readout says, word by word, and where the page stands.
const readout = (page) => page.evaluate(() => {
  const text = (id) => document.getElementById(id).textContent;
  return {
    tick: text('readout-tick'), time: text('readout-time'), speed: text('readout-speed'),
    state: text('readout-state'), angle: text('readout-angle'), status: text('status'),
    errors: text('errors'), address: decodeURIComponent(location.search),
    presented: window.platformPage.presented,
  };
});

// The page once it shows `tick`'s frame, the program's first or a later one.
async function shows(page, tick) {
  await page.waitForFunction((wanted) => window.platformPage && window.platformPage.presented > 0 &&
    document.getElementById('readout-tick').textContent === wanted, { timeout: 30000 }, `tick ${tick}`);
  return readout(page);
}

// The canvas is the native headless frame of `tick` (the readout may say
// the tick as its timer message is handled, before the paint that follows).
async function assertFrame(page, program, tick) {
  let difference;
  for (let tries = 0; tries < 20; ++tries) {
    difference = firstDifference(nativeFrame(program, tick), await h.readCanvas(page));
    if (difference === null) return;
    await pause(100);
  }
  assert.strictEqual(difference, null, `${program} at tick ${tick}`);
}

// Something the page does that loads it again (a tick back, a go-to).
async function reloads(page, action) {
  await Promise.all([page.waitForNavigation(), action()]);
}

// The angle at tick 40 as the program's own source makes it: the grids' step
// a tick, the clover's a paint (the first paint before the first tick).
const source = (file) => fs.readFileSync(path.join(checkout, file), 'utf8');
function angleAt(program, tick) {
  if (program === 'cloverspin') {
    const step = Number(/cloverStep = ([\d.]+)f/.exec(source('clover/clover.cpp'))[1]);
    return `angle ${Number(((tick + 1) * step * 180 / Math.PI).toFixed(3))}\u00B0`;
  }
  const step = Number(/([\d.]+)f,\s*\/\/ angleStep/.exec(source(`programs/${program}.cpp`))[1]);
  return `angle ${(tick * step).toFixed(2)} rad (${(tick * step * 180 / Math.PI).toFixed(1)}\u00B0)`;
}

describe('the clock on the page', () => {
  for (const program of h.programs) {
    it(`${program}: opened at tick 40 paused it holds that frame; forward, back, Left and a go-to give their ticks' frames`, async () => {
      const timerMs = Number(h.exercise(program).timer_ms);
      const page = await h.openProgram(live.browser, live.site, program, { PLATFORM_START: '40,paused' });
      const first = await shows(page, 40);
      await assertFrame(page, program, 40);
      assert.deepStrictEqual([first.time, first.speed, first.state, first.angle, first.errors],
        [`${(40 * timerMs / 1000).toFixed(timerMs % 100 ? 2 : 1)} s`, '1x', 'paused', angleAt(program, 40), '']);
      assert.strictEqual(first.status, `${program} is paused`);
      assert.match(first.address, /[?&]PLATFORM_START=40,paused(&|$)/);
      // Seconds later, still the same frame, and nothing presented since.
      await pause(2500);
      assert.strictEqual((await readout(page)).presented, first.presented);
      await assertFrame(page, program, 40);

      await page.click('#forward');
      assert.match((await shows(page, 41)).address, /PLATFORM_START=41,paused/);
      await assertFrame(page, program, 41);
      await reloads(page, () => page.click('#back'));
      await shows(page, 40);
      await assertFrame(page, program, 40);
      await reloads(page, () => page.keyboard.press('ArrowLeft'));
      const back = await shows(page, 39);
      assert.match(back.address, /PLATFORM_START=39,paused/);
      assert.strictEqual(back.state, 'paused');
      await assertFrame(page, program, 39);

      await page.type('#goto-tick', '7');
      await reloads(page, () => page.keyboard.press('Enter'));
      assert.match((await shows(page, 7)).address, /PLATFORM_START=7,paused/);
      await assertFrame(page, program, 7);
      await page.close();
    });
  }

  it('pauses, steps and changes speed from its buttons and keys, says so beside the picture, and its address opens the same moment', async () => {
    const page = await h.openProgram(live.browser, live.site, 'meshtilt');
    await page.waitForFunction(() => window.platformPage.presented >= 3, { timeout: 20000 });
    assert.strictEqual((await readout(page)).state, 'running');
    await page.click('#pause');
    await page.waitForFunction(() => document.getElementById('readout-state').textContent === 'paused');
    let now = await readout(page);
    const tick = Number(now.tick.replace('tick ', ''));
    assert.strictEqual(now.status, 'meshtilt is paused');
    await assertFrame(page, 'meshtilt', tick);
    assert.match(now.address, new RegExp(`PLATFORM_START=${tick},paused`));

    await page.keyboard.press('+');
    await page.waitForFunction(() => document.getElementById('readout-speed').textContent === '2x');
    await page.click('#slower');
    await page.click('#slower');
    await page.waitForFunction(() => document.getElementById('readout-speed').textContent === '1/2x');
    await page.keyboard.press('ArrowRight');
    now = await shows(page, tick + 1);
    await assertFrame(page, 'meshtilt', tick + 1);
    // The clock's lines go to the readout and the console, never among the
    // errors.
    assert.strictEqual(now.errors, '');

    // A copy of the address opens the same frame, paused, at that speed.
    assert.match(now.address, new RegExp(`PLATFORM_START=${tick + 1},paused`));
    assert.match(now.address, /[?&]speed=1\/2(&|$)/);
    const copy = await live.browser.newPage();
    await copy.goto(await page.evaluate(() => location.href));
    assert.strictEqual((await shows(copy, tick + 1)).state, 'paused');
    await copy.waitForFunction(() => document.getElementById('readout-speed').textContent === '1/2x');
    assert.strictEqual(firstDifference(await h.readCanvas(page), await h.readCanvas(copy)), null);
    await copy.close();

    // Running again, the address follows the clock, no longer paused.
    await page.keyboard.press(' ');
    await page.waitForFunction(() => document.getElementById('readout-state').textContent === 'running');
    assert.strictEqual((await readout(page)).status, 'meshtilt is running');
    await page.waitForFunction((from) => {
      const start = /PLATFORM_START=(\d+)(&|$)/.exec(decodeURIComponent(location.search));
      return start && Number(start[1]) > from;
    }, { timeout: 5000 }, tick + 1);
    assert.strictEqual((await readout(page)).errors, '');
    await page.close();
  });
});

// Where the window and its controls are, in the document they are in.
const placed = (frame) => frame.evaluate(() => {
  const box = (id) => document.getElementById(id).getBoundingClientRect();
  const root = document.documentElement;
  return {
    width: root.clientWidth, height: root.clientHeight, scrollWidth: root.scrollWidth,
    scrollHeight: root.scrollHeight, window: box('window').toJSON(), canvas: box('canvas').toJSON(),
    controls: box('controls').toJSON(), readout: box('readout').toJSON(),
    about: getComputedStyle(document.getElementById('about')).display,
    // The least height of the clock's buttons, for a finger.
    buttons: Math.min(...[...document.querySelectorAll('#controls button')].map((b) => b.getBoundingClientRect().height)),
  };
});
function assertInView(seen, what) {
  assert.ok(seen.scrollWidth <= seen.width, `${what}: ${seen.scrollWidth} wide in ${seen.width}`);
  for (const part of ['window', 'canvas', 'controls', 'readout']) {
    const box = seen[part];
    assert.ok(box.left >= 0 && box.top >= 0 && box.right <= seen.width + 0.5 && box.bottom <= seen.height + 0.5,
      `${what}: the ${part} at ${JSON.stringify(box)}, out of ${seen.width} x ${seen.height}`);
  }
}

describe('the window on the page', () => {
  for (const program of h.programs) {
    it(`${program} on a 390 x 844 phone and in a 640 x 480 frame: the whole window in view, no scrolling sideways`, async () => {
      for (const ratio of [1, 3]) {
        const page = await live.browser.newPage();
        await page.setViewport({ width: 390, height: 844, deviceScaleFactor: ratio, isMobile: true, hasTouch: true });
        await page.goto(`${live.site.url}${program}.html`);
        await page.waitForFunction(() => window.platformPage.presented > 0, { timeout: 20000 });
        const seen = await placed(page);
        await page.close();
        assertInView(seen, `at a ratio of ${ratio}`);
        // Scaled down to the phone's width, not left at one device pixel a
        // pixel where that is narrower.
        assert.ok(seen.canvas.width >= seen.width - 40, `the picture ${seen.canvas.width} wide in ${seen.width}`);
        assert.ok(seen.buttons >= 44, `buttons ${seen.buttons} CSS pixels high`);
      }

      const host = await live.browser.newPage();
      await host.setViewport({ width: 1000, height: 700 });
      await host.goto(`${live.site.url}index.html`);
      await host.evaluate((address) => {
        document.body.innerHTML = `<iframe src="${address}" width="640" height="480" style="border: 0"></iframe>`;
      }, `${program}.html?embed`);
      await host.waitForFunction(() => {
        const inner = document.querySelector('iframe').contentWindow;
        return inner.platformPage && inner.platformPage.presented > 0;
      }, { timeout: 20000 });
      const frame = host.frames().find((candidate) => candidate.url().includes('?embed'));
      const seen = await placed(frame);
      await host.close();
      assertInView(seen, 'in the frame');
      assert.ok(seen.scrollHeight <= seen.height, `${seen.scrollHeight} high in ${seen.height}`);
      assert.strictEqual(seen.about, 'none', 'the page\'s text is left out');
    });
  }

  for (const program of h.programs) {
    it(`${program} is sharp at device pixel ratios 1, 1.25, 1.5 and 2: on the screen each pixel is the same whole block of device pixels, the largest that fits`, async () => {
      const frame = nativeFrame(program, 3);
      for (const [ratio, width, height, pixels] of [[1, 1600, 1300, 1], [1.25, 1600, 1300, 2], [1.5, 1600, 1300, 2],
        [2, 1400, 1000, 2], [1.25, 1000, 800, 1]]) {
        const page = await live.browser.newPage();
        await page.setViewport({ width, height, deviceScaleFactor: ratio });
        await page.goto(`${live.site.url}${program}.html?PLATFORM_SCRIPT=ticks+3`);
        assert.strictEqual(await h.waitForExit(page), 0);
        const seen = await placed(page);
        const shot = decodePng(Buffer.from(await page.screenshot({ encoding: 'binary' })));
        await page.close();
        assertInView(seen, `at ${ratio}`);
        assert.ok(Math.abs(seen.canvas.width * ratio - frame.width * pixels) < 0.1,
          `at ${ratio}: ${seen.canvas.width} CSS pixels for ${frame.width}, not ${pixels} device pixels each`);
        // A block more would not fit.
        const grown = (pixels + 1) / pixels;
        assert.ok(seen.window.right + seen.canvas.width * (grown - 1) > seen.width - 16 ||
          seen.window.bottom + seen.canvas.height * (grown - 1) > seen.height - 16, `at ${ratio}: room for more`);

        // What the screen shows there: the frame, each pixel a block.
        const left = Math.round(seen.canvas.left * ratio);
        const top = Math.round(seen.canvas.top * ratio);
        const shown = { width: frame.width * pixels, height: frame.height * pixels, rgb: null };
        const blocks = { ...shown, rgb: Buffer.alloc(shown.width * shown.height * 3) };
        shown.rgb = Buffer.alloc(blocks.rgb.length);
        for (let y = 0; y < shown.height; ++y) {
          shot.rgb.copy(shown.rgb, y * shown.width * 3, ((top + y) * shot.width + left) * 3,
            ((top + y) * shot.width + left + shown.width) * 3);
          for (let x = 0; x < shown.width; ++x) {
            const from = (Math.floor(y / pixels) * frame.width + Math.floor(x / pixels)) * 3;
            frame.rgb.copy(blocks.rgb, (y * shown.width + x) * 3, from, from + 3);
          }
        }
        assert.strictEqual(firstDifference(blocks, shown), null, `at a ratio of ${ratio}`);
      }
    });
  }
});
