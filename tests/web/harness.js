// What the browser tests and the web bench share: a static server for the
// site, Debian's Chromium driven by puppeteer-core, a program's page opened
// with settings in its address, its canvas read back, and the native
// build's frames to hold it to.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const puppeteer = require('puppeteer-core');
const { readPng } = require('./png.js');
const { serve } = require('../../web/serve.js');
const { before, after } = require('node:test');

// The builds: the browser build (its site/ and node/) and the native
// release build, from the environment CTest gives, or this checkout's.
const checkout = path.resolve(__dirname, '..', '..');
const builds = {
  web: process.env.WEB_BUILD || path.join(checkout, 'build', 'web'),
  native: process.env.NATIVE_BUILD || path.join(checkout, 'build', 'release'),
};
builds.site = path.join(builds.web, 'site');
for (const program of ['gridspin', 'cloverspin']) {
  const binary = path.join(builds.native, 'programs', program);
  if (!fs.existsSync(binary))
    throw new Error(`${binary} is missing: build the native release build first (cmake --build --preset release)`);
}

// The exercises' table (programs/exercises.tsv): each row an object keyed by
// the columns' names, which its first line that is not a comment gives.
function readExercises(file) {
  const rows = fs.readFileSync(file, 'utf8').split('\n')
    .filter((line) => line !== '' && !line.startsWith('#'))
    .map((line) => line.split('\t'));
  const [columns, ...fields] = rows;
  return fields.map((row) => Object.fromEntries(columns.map((column, i) => [column, row[i]])));
}
const exercises = readExercises(path.join(checkout, 'programs', 'exercises.tsv'));
const programs = exercises.map((exercise) => exercise.name);
const exercise = (program) => exercises.find((row) => row.name === program);

// A folder of its own for a test's files, removed when the process ends.
function scratchFolder() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'web-test-'));
  process.on('exit', () => fs.rmSync(folder, { recursive: true, force: true }));
  return folder;
}

// Chromium from CHROMIUM, or found on PATH; never downloaded.
function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const folder of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(folder, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no chromium on PATH (install Debian\'s chromium, or set CHROMIUM)');
}

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'web-test-profile-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), args,
    headless: true, ignoreDefaultArgs: true, protocolTimeout: 120000 });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// A program's page with `settings` in its address. With `fast`, the page
// runs on virtual time once loaded, which jumps ahead whenever the page is
// idle, so a scripted session of many ticks takes little real time.
async function openProgram(browser, site, program, settings = {}, { fast = false, onConsole } = {}) {
  const page = await browser.newPage();
  if (onConsole) page.on('console', (message) => onConsole(message.text(), message.type()));
  const query = new URLSearchParams(settings).toString();
  await page.goto(`${site.url}${program}.html${query ? '?' + query : ''}`);
  if (fast) {
    // Virtual time can only be set once the page has loaded; a scripted
    // session gives the same frames however fast its ticks come.
    const session = await page.createCDPSession();
    await session.send('Emulation.setVirtualTimePolicy',
      { policy: 'advance', maxVirtualTimeTaskStarvationCount: 1000 });
  }
  return page;
}

const waitForExit = (page, timeout = 60000) =>
  page.waitForFunction(() => window.platformPage && window.platformPage.exitCode !== null,
    { timeout, polling: 50 }).then(() => page.evaluate(() => window.platformPage.exitCode));

// The canvas's pixels as { width, height, rgb }.
async function readCanvas(page) {
  const { width, height, data } = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const image = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let text = '';
    for (let i = 0; i < image.data.length; i += 0x8000)
      text += String.fromCharCode.apply(null, image.data.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, data: btoa(text) };
  });
  const rgba = Buffer.from(data, 'base64');
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) rgba.copy(rgb, i * 3, i * 4, i * 4 + 3);
  return { width, height, rgb };
}

// A run of `command` with only the PLATFORM_ settings given (headless
// unless they say otherwise): { status, stdout, stderr }.
function runWith(command, args, settings) {
  const env = {};
  for (const [name, value] of Object.entries(process.env))
    if (!name.startsWith('PLATFORM_')) env[name] = value;
  Object.assign(env, { PLATFORM_BACKEND: 'headless' }, settings);
  const run = spawnSync(command, args, { env, encoding: 'utf8', timeout: 120000 });
  if (run.error) throw run.error;
  return run;
}

const runNative = (program, settings) =>
  runWith(path.join(builds.native, 'programs', program), [], settings);

// The frame a run makes after `ticks` ticks, at `client` (WxH) or the
// program's default size, written and read back as a PNG.
function frameOf(run, program, ticks, client, folder) {
  const file = path.join(folder, `${program}-${ticks}-${client || 'default'}-${run.name}.png`);
  const settings = { PLATFORM_SCRIPT: `ticks ${ticks}; capture ${file}` };
  if (client) settings.PLATFORM_CLIENT = client;
  const result = run(program, settings);
  if (result.status !== 0) throw new Error(`${program} ended with ${result.status}: ${result.stderr}`);
  return readPng(file);
}

const nativeFrame = (program, ticks, client, folder) => frameOf(runNative, program, ticks, client, folder);

// The window's caption, as the native trace has it (Windows-1250 bytes as
// \xNN), in UTF-8.
function nativeCaption(program) {
  const folder = scratchFolder();
  const trace = path.join(folder, 'trace.txt');
  runNative(program, { PLATFORM_SCRIPT: 'ticks 0', PLATFORM_TRACE: trace });
  const line = fs.readFileSync(trace, 'latin1').split('\n').find((l) => l.startsWith('CreateWindowExA('));
  const quoted = line.match(/"((?:[^"\\]|\\x[0-9A-F]{2})*)"/g)[1].slice(1, -1);
  const bytes = Buffer.from(quoted.replace(/\\x([0-9A-F]{2})/g, (_, hex) =>
    String.fromCharCode(parseInt(hex, 16))), 'latin1');
  return new TextDecoder('windows-1250').decode(bytes);
}

// The site served and Chromium started once for a suite's tests, and both
// ended after them: the suite reads `site` and `browser` of what this gives.
function sharedSiteAndBrowser() {
  const shared = { site: null, browser: null };
  before(async () => {
    shared.site = await serve(builds.site);
    shared.browser = await launch();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.site?.close();
  });
  return shared;
}

module.exports = { builds, programs, exercise, scratchFolder, serve, launch, sharedSiteAndBrowser, openProgram, waitForExit,
  readCanvas, runWith, runNative, frameOf, nativeFrame, nativeCaption };
