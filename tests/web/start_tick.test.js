// PLATFORM_START in the browser build: under Node the headless layer's
// first capture is the native frame of the tick, paused or not; in the
// page the first frame shown is that tick's, held a second later when
// paused, and the page hears the tick and the paused state as the clock
// moves.
'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert');
const path = require('path');
const h = require('./harness.js');
const { readPng, firstDifference } = require('./png.js');

const folder = h.scratchFolder();
const live = h.sharedSiteAndBrowser();
const runNode = (program, settings) =>
  h.runWith(process.execPath, [path.join(h.builds.web, 'node', `${program}.js`)], settings);

describe('PLATFORM_START under Node', () => {
  for (const program of h.programs) {
    it(`${program}: the first capture is the native frame of tick 40, paused or not`, () => {
      const native = h.nativeFrame(program, 40, null, folder);
      for (const start of ['40', '40,paused']) {
        const file = path.join(folder, `${program}-start-${start}.png`);
        const run = runNode(program, { PLATFORM_START: start, PLATFORM_SCRIPT: `capture ${file}` });
        assert.strictEqual(run.status, 0, run.stderr);
        assert.strictEqual(firstDifference(native, readPng(file)), null, `${program} at ${start}`);
      }
    });
  }

  it('refuses a value that is no tick with the native line', () => {
    const settings = { PLATFORM_START: '40,stop', PLATFORM_SCRIPT: 'ticks 1' };
    const native = h.runNative('gridspin', settings);
    const wasm = runNode('gridspin', settings);
    assert.strictEqual(wasm.status, 2);
    assert.strictEqual(wasm.stderr, native.stderr);
  });
});

describe('PLATFORM_START in the page', () => {
  const clock = (page) => page.evaluate(() =>
    ({ tick: window.platformPage.tick, paused: window.platformPage.paused, presented: window.platformPage.presented }));

  it('shows tick 40\'s frame first and holds it, paused; Right steps to 41', async () => {
    const page = await h.openProgram(live.browser, live.site, 'gridspin', { PLATFORM_START: '40,paused' });
    try {
      await page.waitForFunction(() => window.platformPage.presented > 0, { timeout: 30000 });
      const native = h.nativeFrame('gridspin', 40, null, folder);
      assert.strictEqual(firstDifference(native, await h.readCanvas(page)), null, 'the first frame');
      assert.deepStrictEqual(await clock(page), { tick: 40, paused: true, presented: 1 });
      await new Promise((resolve) => setTimeout(resolve, 1000));
      assert.strictEqual(firstDifference(native, await h.readCanvas(page)), null, 'a second later');
      assert.deepStrictEqual(await clock(page), { tick: 40, paused: true, presented: 1 });

      await page.keyboard.press('ArrowRight');
      await page.waitForFunction(() => window.platformPage.presented > 1);
      assert.strictEqual(firstDifference(h.nativeFrame('gridspin', 41, null, folder), await h.readCanvas(page)),
        null, 'a step on');
      assert.deepStrictEqual(await clock(page), { tick: 41, paused: true, presented: 2 });
      await page.keyboard.press(' ');
      await page.waitForFunction(() => !window.platformPage.paused && window.platformPage.tick > 42);
    } finally {
      await page.close();
    }
  });

  it('answers while the program runs ahead, which takes seconds', async () => {
    const page = await h.openProgram(live.browser, live.site, 'wavetilt', { PLATFORM_START: '5000' });
    try {
      // Each look waits for the page's event loop: without a turn for it
      // on the way, the first would wait for the whole run ahead.
      let looks = 0;
      let slowest = 0;
      for (;;) {
        const asked = Date.now();
        const presented = await page.evaluate(() => window.platformPage.presented);
        slowest = Math.max(slowest, Date.now() - asked);
        if (presented > 0) break;
        ++looks;
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      assert.ok(looks >= 3, `only ${looks} looks before the first frame`);
      assert.ok(slowest < 1000, `a look waited ${slowest} ms`);
    } finally {
      await page.close();
    }
  });
});
