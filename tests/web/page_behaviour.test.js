// What the page does around the program: its clock, its controls (close,
// size, minimise, maximise, restore), its dialogs, its settings from the
// address, the trace on the console and captures as downloads (its clock's
// buttons and how it fits the canvas: page_controls.test.js).
'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert');
const h = require('./harness.js');
const { decodePng, readPng, firstDifference } = require('./png.js');

const folder = h.scratchFolder();
const live = h.sharedSiteAndBrowser();

// A page whose console lines are collected.
async function open(program, settings, options = {}) {
  const lines = [];
  const page = await h.openProgram(live.browser, live.site, program, settings,
    { ...options, onConsole: (text) => lines.push(text) });
  page.on('pageerror', (error) => lines.push(`page error: ${error.message}`));
  return { page, lines };
}
const text = (page, id) => page.$eval(`#${id}`, (element) => element.textContent);
const running = (page) => page.waitForFunction(() => window.platformPage.presented > 0, { timeout: 20000 });
const timerTicks = (lines) => lines.filter((line) => /^WndProc\(0x100001, WM_TIMER,/.test(line)).length;

describe('the page of a program', () => {
  // Each tick of these programs is one paint and one present: the rate of
  // presents is the rate of ticks.
  for (const program of ['gridspin', 'wavetilt', 'cloverspin']) {
    const perSecond = 1000 / Number(h.exercise(program).timer_ms);
    it(`${program} ticks ${perSecond} times a second on the page's clock`, async () => {
      const { page } = await open(program, {});
      await running(page);
      const presents = () => page.evaluate(() => [window.platformPage.presented, performance.now()]);
      const [first, start] = await presents();
      await new Promise((resolve) => setTimeout(resolve, 5000));
      const [last, end] = await presents();
      await page.close();
      const rate = ((last - first) * 1000) / (end - start);
      // The timer's grain and a shared machine: a generous margin.
      assert.ok(Math.abs(rate - perSecond) <= perSecond * 0.2, `${rate.toFixed(2)} ticks a second`);
    });
  }

  it('writes the trace to the console as the program runs', async () => {
    const { page, lines } = await open('meshtilt', { PLATFORM_TRACE: 'console' });
    await page.waitForFunction(() => window.platformPage.presented >= 3);
    assert.ok(lines.some((line) => line.startsWith('CreateWindowExA(0x0, "Szkielet_WinAPI", ')));
    assert.ok(timerTicks(lines) >= 2, 'the timer messages of a running program');
    await page.close();
  });

  it('takes the clock\'s keys as the desktop window does: Space, Right, + and 0', async () => {
    const { page, lines } = await open('meshtilt', { PLATFORM_TRACE: 'console' });
    await running(page);
    const waitFor = async (start) => {
      for (let i = 0; i < 100 && !lines.some((line) => line.startsWith(start)); ++i)
        await new Promise((resolve) => setTimeout(resolve, 50));
      return lines.find((line) => line.startsWith(start));
    };
    await page.keyboard.press(' ');
    const paused = await waitFor('# clock paused: tick ');
    assert.ok(paused, 'the clock paused');
    const tick = Number(/tick (\d+)/.exec(paused)[1]);
    await page.keyboard.press('ArrowRight');
    assert.strictEqual(await waitFor('# clock stepped: '), `# clock stepped: tick ${tick + 1}, speed 1x, paused`);
    await page.keyboard.press(' ');
    assert.ok(await waitFor('# clock resumed: '));
    await page.keyboard.press('+');
    assert.ok(await waitFor('# clock at 2x: '));
    await page.keyboard.press('0');
    assert.ok(await waitFor('# clock at 1x: '));
    // The keys are the page's: the program gets no key message for them.
    assert.ok(!lines.some((line) => /WM_KEY|WM_CHAR/.test(line)));
    await page.close();
  });

  it('closes the window with its close button: the program ends with exit code 0, shown', async () => {
    const { page, lines } = await open('meshtilt', { PLATFORM_TRACE: 'console' });
    await running(page);
    await page.click('#close');
    assert.strictEqual(await h.waitForExit(page), 0);
    assert.strictEqual(await text(page, 'status'), 'meshtilt ended with exit code 0');
    assert.ok(lines.includes('WndProc(0x100001, WM_SYSCOMMAND, 0xF060, 0x0)'), 'SC_CLOSE reached the window');
    assert.ok(lines.includes('# exit 0, 0 GDI objects left'));
    assert.ok(await page.$eval('#close', (button) => button.disabled));
    await page.close();
  });

  it('resizes, minimises, maximises and restores the window from its controls', async () => {
    const { page, lines } = await open('meshtilt', { PLATFORM_TRACE: 'console' });
    await running(page);
    await page.$eval('#width', (input) => { input.value = '320'; });
    await page.$eval('#height', (input) => { input.value = '240'; });
    await page.click('#resize');
    await page.waitForFunction(() => document.getElementById('canvas').width === 320 &&
      document.getElementById('canvas').height === 240);
    assert.ok(lines.includes('WndProc(0x100001, WM_SIZE, 0x0, 0xF00140)'), 'WM_SIZE 320 x 240');

    await page.click('#minimize');
    await page.waitForFunction(() => document.getElementById('window').dataset.state === 'minimized');
    assert.ok(lines.includes('WndProc(0x100001, WM_SIZE, 0x1, 0x0)'), 'WM_SIZE with SIZE_MINIMIZED');
    assert.strictEqual(await page.$eval('#canvas', (canvas) => getComputedStyle(canvas).display), 'none');

    await page.click('#restore');
    await page.waitForFunction(() => document.getElementById('window').dataset.state === 'normal');
    await page.waitForFunction((count) => window.platformPage.presented > count, {},
      await page.evaluate(() => window.platformPage.presented));
    assert.strictEqual(lines.filter((line) => line === 'WndProc(0x100001, WM_SIZE, 0x0, 0xF00140)').length, 2,
      'restored to 320 x 240');
    assert.deepStrictEqual(await page.$eval('#canvas', (canvas) => [canvas.width, canvas.height]), [320, 240]);

    // Maximised, the window with its buttons and readout reaches the right
    // and bottom edges of the browser's window (the page's margin left there
    // as on the left).
    await page.click('#maximize');
    await page.waitForFunction(() => document.getElementById('window').dataset.state === 'maximized' &&
      document.getElementById('canvas').width !== 320);
    const [width, height, right, bottom, margin] = await page.$eval('#canvas', (canvas) => {
      const box = document.getElementById('window').getBoundingClientRect();
      return [canvas.width, canvas.height, document.documentElement.clientWidth - box.right,
        document.documentElement.clientHeight - box.bottom, box.left];
    });
    assert.ok(lines.includes(`WndProc(0x100001, WM_SIZE, 0x2, 0x${((height << 16) | width).toString(16).toUpperCase()})`),
      `WM_SIZE with SIZE_MAXIMIZED and ${width} x ${height}`);
    assert.ok(Math.abs(right - margin) < 1 && Math.abs(bottom - margin) < 1, `${right}, ${bottom} from the edges`);
    await page.click('#restore');
    await page.waitForFunction(() => document.getElementById('window').dataset.state === 'normal');
    await page.waitForFunction(() => document.getElementById('canvas').width === 320);
    assert.strictEqual(lines.filter((line) => line === 'WndProc(0x100001, WM_SIZE, 0x0, 0xF00140)').length, 3,
      'restored to 320 x 240 again');
    await page.close();
  });

  it('holds the largest client: its frames, a resize between two of the largest and a capture', async () => {
    const script = 'ticks 1; resize 16384 16383; ticks 1; resize 16384 16384; ticks 1; capture largest.png';
    const { page, lines } = await open('gridspin', { PLATFORM_CLIENT: '16384x16384', PLATFORM_SCRIPT: script },
      { fast: true });
    assert.strictEqual(await h.waitForExit(page, 120000), 0);
    assert.deepStrictEqual(lines.filter((l) => l.startsWith('page error') || l.includes('stopped')), []);
    // A canvas the browser could not hold reads back transparent.
    const shown = await page.$eval('#canvas', (canvas) => ({ size: [canvas.width, canvas.height],
      corner: Array.from(canvas.getContext('2d').getImageData(16383, 16383, 1, 1).data) }));
    assert.deepStrictEqual(shown.size, [16384, 16384]);
    assert.strictEqual(shown.corner[3], 255, `the last pixel ${shown.corner}`);
    assert.strictEqual(await page.$eval('#downloads a', (a) => a.download), 'largest.png');
    await page.close();
  });

  it('gives the window at most 16384 a side from its size control, whatever is entered', async () => {
    const { page, lines } = await open('meshtilt', { PLATFORM_TRACE: 'console' });
    await running(page);
    for (const [width, height, client] of [['99999', '300', [16384, 300]], ['320.7', '-5', [320, 0]],
      ['x', '200', [0, 200]]]) {
      await page.$eval('#width', (input, value) => { input.value = value; }, width);
      await page.$eval('#height', (input, value) => { input.value = value; }, height);
      await page.click('#resize');
      const size = `0x${((client[1] << 16) | client[0]).toString(16).toUpperCase()}`;
      for (let i = 0; i < 200 && !lines.includes(`WndProc(0x100001, WM_SIZE, 0x0, ${size})`); ++i)
        await new Promise((resolve) => setTimeout(resolve, 50));
      assert.ok(lines.includes(`WndProc(0x100001, WM_SIZE, 0x0, ${size})`), `${width} x ${height}: ${client}`);
    }
    assert.strictEqual(await page.evaluate(() => window.platformPage.exitCode), null);
    await page.close();
  });

  it('shows a message box as a dialog, and goes on once it is answered', async () => {
    const native = h.runNative('wavetilt', { PLATFORM_FAIL: 'RegisterClassA' });
    assert.strictEqual(native.status, 0);
    const { page } = await open('wavetilt', { PLATFORM_FAIL: 'RegisterClassA' });
    await page.waitForSelector('#dialog[open]');
    const shown = `${await text(page, 'dialog-caption')}: ${await text(page, 'dialog-text')}\n`;
    assert.strictEqual(shown, native.stderr);
    assert.strictEqual(await page.evaluate(() => window.platformPage.exitCode), null, 'waits for OK');
    await page.click('#dialog-ok');
    assert.strictEqual(await h.waitForExit(page), 0);
    assert.strictEqual(await page.$('#dialog[open]'), null);
    await page.close();
  });

  it('stops on a setting it cannot use with the native line, and starts nothing', async () => {
    for (const settings of [{ PLATFORM_SHOW: 'sideways' }, { PLATFORM_FAIL: 'Sleep' },
      { PLATFORM_SCRIPT: 'resize 1' }]) {
      const native = h.runNative('cloverspin', settings);
      const { page, lines } = await open('cloverspin', settings);
      assert.strictEqual(await h.waitForExit(page), native.status);
      assert.strictEqual(await text(page, 'errors'), native.stderr.trimEnd());
      assert.ok(lines.includes(native.stderr.trimEnd()), 'on the console too');
      assert.strictEqual(await page.title(), 'cloverspin', 'no window was made');
      assert.strictEqual(await page.evaluate(() => window.platformPage.presented), 0);
      await page.close();
    }
  });

  it('ends in one line, as natively, on what a page cannot do', async () => {
    for (const [settings, line] of [
      [{ PLATFORM_RECORD: 'run.gif' }, /^gridspin: PLATFORM_RECORD: recordings are not made in the browser/],
      [{ PLATFORM_CAPTURE: 'frames' }, /^gridspin: PLATFORM_CAPTURE: a folder of frames cannot be written from a page/],
      [{ PLATFORM_BACKEND: 'headless' }, /^gridspin: PLATFORM_BACKEND: headless: in a page only with a PLATFORM_SCRIPT$/],
      // A step failing after the program has waited ends it from inside
      // the page's timer.
      [{ PLATFORM_SCRIPT: 'ticks 2; capture /no/such/x.png' },
        /^gridspin: PLATFORM_SCRIPT: capture: \/no\/such\/x.png: No such file or directory$/],
    ]) {
      const { page, lines } = await open('gridspin', settings);
      assert.strictEqual(await h.waitForExit(page), 2);
      assert.match(await text(page, 'errors'), line);
      assert.deepStrictEqual(lines.filter((l) => l.startsWith('page error')), []);
      await page.close();
    }
  });

  it('refuses what a page cannot do before it opens any output', async () => {
    // Each of these outputs fails as it is opened: were it opened before
    // the refusal, its own line would end the program instead.
    const noFile = '/no/such/folder/file.txt';
    const recordRefused = 'PLATFORM_RECORD: recordings are not made in the browser (record with the native build)';
    const captureRefused = 'PLATFORM_CAPTURE: a folder of frames cannot be written from a page; ' +
      'a capture step offers its PNG as a download';
    const headlessRefused = 'PLATFORM_BACKEND: headless: in a page only with a PLATFORM_SCRIPT';
    for (const [settings, line] of [
      [{ PLATFORM_CAPTURE: '/dev/null/frames' }, captureRefused],
      [{ PLATFORM_CAPTURE: 'frames', PLATFORM_FINGERPRINT: noFile }, captureRefused],
      [{ PLATFORM_CAPTURE: 'frames', PLATFORM_TRACE: noFile }, captureRefused],
      [{ PLATFORM_RECORD: 'run.gif', PLATFORM_TRACE: noFile }, recordRefused],
      [{ PLATFORM_BACKEND: 'headless', PLATFORM_FINGERPRINT: noFile }, headlessRefused],
    ]) {
      const { page } = await open('gridspin', settings);
      assert.strictEqual(await h.waitForExit(page), 2);
      assert.strictEqual(await text(page, 'errors'), `gridspin: ${line}`, JSON.stringify(settings));
      await page.close();
    }
  });

  it('offers a capture step\'s PNG as a download of the native frame', async () => {
    const { page } = await open('cloverspin', { PLATFORM_SCRIPT: 'ticks 7; capture shot.png' }, { fast: true });
    assert.strictEqual(await h.waitForExit(page), 0);
    const link = await page.$eval('#downloads a', (a) => ({ name: a.download, href: a.href }));
    assert.strictEqual(link.name, 'shot.png');
    const bytes = await page.evaluate(async (href) => {
      const data = new Uint8Array(await (await fetch(href)).arrayBuffer());
      return btoa(String.fromCharCode(...data.subarray(0, 0)) + Array.from(data, (b) => String.fromCharCode(b)).join(''));
    }, link.href);
    await page.close();
    const shot = decodePng(Buffer.from(bytes, 'base64'));
    assert.strictEqual(firstDifference(h.nativeFrame('cloverspin', 7, null, folder), shot), null);
  });
});
