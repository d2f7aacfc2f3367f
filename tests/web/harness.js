// What the browser tests and the web bench share: a static server for the
// site, Debian's Chromium driven by puppeteer-core, a program's page opened
// with settings in its address, its canvas read back, and the native
// build's frames to hold it to.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');
const { readPng } = require('./png.js');

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript',
  '.wasm': 'application/wasm', '.css': 'text/css', '.gif': 'image/gif' };

// The site's files on 127.0.0.1, a free port.
function serve(root) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
    resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() })));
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

// The native release build's run of `program` with `environment`.
function runNative(native, program, environment, options = {}) {
  const env = { ...process.env, PLATFORM_BACKEND: 'headless', ...environment };
  for (const name of Object.keys(env)) if (name.startsWith('PLATFORM_') && !(name in environment) &&
    name !== 'PLATFORM_BACKEND') delete env[name];
  return execFileSync(path.join(native, 'programs', program), [], { env, ...options });
}

// The native frame after `ticks` ticks, at `client` (WxH) or the default.
function nativeFrame(native, program, ticks, client, folder) {
  const file = path.join(folder, `${program}-${ticks}-${client || 'default'}.png`);
  const environment = { PLATFORM_SCRIPT: `ticks ${ticks}; capture ${file}` };
  if (client) environment.PLATFORM_CLIENT = client;
  runNative(native, program, environment, { stdio: 'ignore' });
  return readPng(file);
}

module.exports = { serve, launch, openProgram, waitForExit, readCanvas, runNative, nativeFrame };
