// What the site says: the index, light enough for a slow link, with a still
// of each program that is the program's own frame and its animation only
// behind a link; and each program's page, in English, with the caption in
// English and in Polish, the transformation with the program's own
// constants, and the keys the page takes.
'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const h = require('./harness.js');
const { readPng, firstDifference } = require('./png.js');

const checkout = path.resolve(__dirname, '..', '..');
const folder = h.scratchFolder();
const live = h.sharedSiteAndBrowser();

// The ticks after which docs' pictures target captures each still.
const stillTicks = 40;

describe('the index', () => {
  it('loads with its pictures in under 1 MB, and no animation until one is asked for', async () => {
    const page = await live.browser.newPage();
    const session = await page.createCDPSession();
    await session.send('Network.enable');
    const requested = new Map();
    let bytes = 0;
    session.on('Network.requestWillBeSent', (event) => requested.set(event.requestId, event.request.url));
    session.on('Network.loadingFinished', (event) => { bytes += event.encodedDataLength; });
    await page.goto(live.site.url, { waitUntil: 'networkidle0' });
    const urls = [...requested.values()];
    const pictures = await page.$$eval('img', (images) =>
      images.map((image) => ({ src: image.src, shown: image.complete && image.naturalWidth > 0 })));
    const animations = await page.$$eval('a.animation', (links) => links.map((link) => link.href));
    await page.close();

    assert.deepStrictEqual(pictures.map((picture) => path.basename(picture.src)),
      h.programs.map((program) => `${program}.png`));
    for (const picture of pictures) assert.ok(picture.shown, `${picture.src} is not shown`);
    assert.deepStrictEqual(urls.filter((url) => url.endsWith('.gif')), []);
    assert.ok(bytes > 0 && bytes < 1000000, `${bytes} bytes for the index and ${urls.length - 1} files`);

    // Each animation behind its link is there.
    assert.deepStrictEqual(animations.map((url) => path.basename(url)),
      h.programs.map((program) => `${program}.gif`));
    for (const url of animations) {
      const answer = await fetch(url);
      assert.strictEqual(answer.status, 200, url);
      assert.strictEqual(answer.headers.get('content-type'), 'image/gif', url);
    }
  });

  // A program that draws differently with the stills not remade fails here.
  for (const program of h.programs) {
    it(`shows ${program}'s frame after ${stillTicks} ticks, as the program draws it`, () => {
      const still = readPng(path.join(h.builds.site, `${program}.png`));
      assert.strictEqual(firstDifference(h.nativeFrame(program, stillTicks, null, folder), still), null,
        'remake the stills: cmake --build --preset release --target pictures');
    });
  }
});

// The constants a program's source gives its transformation, each as the
// page's formula must write it.
const source = (file) => fs.readFileSync(path.join(checkout, file), 'utf8');
const number = (text, pattern) => {
  const found = text.match(pattern);
  assert.ok(found, `no ${pattern} in the source`);
  return Number(found[1]);
};
function gridConstants(program) {
  const text = source(`programs/${program}.cpp`);
  const size = number(text, /(\d+),\s*\/\/ gridSize/);
  const scale = number(text, /(\d+),\s*\/\/ scale/);
  const step = number(text, /([\d.]+)f,\s*\/\/ angleStep/);
  return [`${size} cells of 2/${size}`, `${scale} x′`, `by ${step} radian on every tick`];
}
const formulaConstants = {
  gridspin: () => gridConstants('gridspin'),
  meshtilt: () => [...gridConstants('meshtilt'), 'by 45° about', 'orthographic'],
  wavetilt: () => {
    const grid = source('grid/grid.h');
    const amplitude = number(grid, /waveAmplitude = ([\d.]+)f/);
    const factor = number(grid, /waveFactor = ([\d.]+)f/);
    return [...gridConstants('wavetilt'), `z = ${amplitude} cos(${Math.sqrt(factor)} r)`, 'by 45° about',
      'orthographic'];
  },
  cloverspin: () => {
    const clover = source('clover/clover.cpp');
    return [`${number(clover, /cloverScale = (\d+)/)} x′`, `(${number(clover, /cloverStep = ([\d.]+)f/)} radian)`,
      `The ${h.exercise('cloverspin').timer_ms} ms timer`];
  },
};

// The keys page.js takes (its clockKeys and pageKeys), as the page writes
// them.
const keyNames = { ' ': 'Space', ArrowRight: '→', ArrowLeft: '←', z: 'Z' };
const pageKeys = () => ['clockKeys', 'pageKeys'].flatMap((name) => {
  const table = source('web/page.js').match(new RegExp(`const ${name} = \\{([^}]*)\\}`))[1];
  return [...table.matchAll(/(?:'([^']*)'|(\w+)):/g)].map(([, quoted, bare]) => {
    const key = quoted ?? bare;
    return keyNames[key] || key;
  });
});

describe('the page of a program', () => {
  for (const program of h.programs) {
    it(`${program}'s page is in English and says what it shows, how, and the keys`, async () => {
      const exercise = h.exercise(program);
      const page = await h.openProgram(live.browser, live.site, program);
      await page.waitForFunction(() => window.platformPage.presented > 0, { timeout: 20000 });
      const seen = await page.evaluate(() => {
        const about = (id) => document.getElementById(id);
        return {
          lang: document.documentElement.lang,
          captionPl: [about('caption-pl').lang, about('caption-pl').textContent],
          captionEn: about('caption-en').textContent,
          windowCaption: [about('caption').lang, about('caption').textContent],
          formula: about('formula').textContent,
          keys: [...document.querySelectorAll('#keys kbd')].map((key) => key.textContent),
        };
      });
      await page.close();

      assert.strictEqual(seen.lang, 'en');
      assert.deepStrictEqual(seen.captionPl, ['pl', h.nativeCaption(program)]);
      assert.deepStrictEqual(seen.windowCaption, ['pl', h.nativeCaption(program)]);
      assert.strictEqual(seen.captionEn, exercise.caption_means);
      for (const constant of formulaConstants[program]())
        assert.ok(seen.formula.includes(constant), `the formula lacks '${constant}': ${seen.formula}`);
      assert.deepStrictEqual([...seen.keys].sort(), pageKeys().sort());
    });
  }
});
