// Each program's page shows in its canvas exactly the native build's frame
// at the same tick, at the program's own client size and at one given in
// the page's address, and has the window's caption as its title.
'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert');
const h = require('./harness.js');
const { firstDifference } = require('./png.js');

const folder = h.scratchFolder();
const live = h.sharedSiteAndBrowser();

// The canvas once a scripted session of `ticks` ticks has ended (the
// program closes its window after the last step; the canvas keeps the frame).
async function pageFrame(program, ticks, client) {
  const settings = { PLATFORM_SCRIPT: `ticks ${ticks}` };
  if (client) settings.PLATFORM_CLIENT = client;
  const page = await h.openProgram(live.browser, live.site, program, settings, { fast: true });
  try {
    assert.strictEqual(await h.waitForExit(page), 0);
    return { frame: await h.readCanvas(page), title: await page.title() };
  } finally {
    await page.close();
  }
}

describe('the page', () => {
  for (const program of h.programs) {
    it(`${program}: the native frames at 0, 10 and 100 ticks, at its size and at 400x300`, async () => {
      const caption = h.nativeCaption(program);
      for (const client of [null, '400x300']) {
        for (const ticks of [0, 10, 100]) {
          const { frame, title } = await pageFrame(program, ticks, client);
          const native = h.nativeFrame(program, ticks, client, folder);
          assert.strictEqual(firstDifference(native, frame), null,
            `${program} after ${ticks} ticks at ${client || 'its size'}`);
          assert.strictEqual(title, caption);
        }
      }
    });
  }

  it('puts a frame of over a million pixels in strips that join up to the native frame', async () => {
    // 1500 x 800: a strip of 699 rows and one of 101, each with its offset.
    for (const ticks of [0, 3]) {
      const { frame } = await pageFrame('gridspin', ticks, '1500x800');
      assert.strictEqual(firstDifference(h.nativeFrame('gridspin', ticks, '1500x800', folder), frame), null,
        `after ${ticks} ticks`);
    }
  });

  it('follows a scripted resize, minimise and restore as the native build does', async () => {
    const script = 'ticks 3; resize 321 123; ticks 2; minimize; ticks 2; restore; ticks 1';
    const page = await h.openProgram(live.browser, live.site, 'wavetilt', { PLATFORM_SCRIPT: script }, { fast: true });
    assert.strictEqual(await h.waitForExit(page), 0);
    const frame = await h.readCanvas(page);
    await page.close();
    const file = `${folder}/scripted.png`;
    assert.strictEqual(h.runNative('wavetilt', { PLATFORM_SCRIPT: `${script}; capture ${file}` }).status, 0);
    assert.strictEqual(firstDifference(require('./png.js').readPng(file), frame), null);
  });
});
