// The site's server (web/serve.js) on a scratch site: what it serves, what
// it refuses, and that it goes on serving after each refusal. It runs in a
// child process, as under `./run --web`, so a fault that stops it shows as
// the next request finding no server. Needs no browser and no build.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert');
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const serveJs = path.join(__dirname, '..', '..', 'web', 'serve.js');
const asRoot = process.getuid?.() === 0;

// scratch/outside.txt beside scratch/site/, the site holding a page, a
// folder's page, links in and out, and files that are not for reading.
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'web-serve-'));
const site = path.join(scratch, 'site');
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));
fs.mkdirSync(path.join(site, 'sub'), { recursive: true });
fs.writeFileSync(path.join(site, 'index.html'), '<p>home</p>\n');
fs.writeFileSync(path.join(site, 'page.js'), 'run();\n');
fs.writeFileSync(path.join(site, 'sub', 'index.html'), '<p>sub</p>\n');
fs.writeFileSync(path.join(scratch, 'outside.txt'), 'outside\n');
fs.symlinkSync('/', path.join(site, 'up'));
fs.symlinkSync(path.join(scratch, 'outside.txt'), path.join(site, 'out.txt'));
fs.symlinkSync('/proc/self/mem', path.join(site, 'mem'));
fs.symlinkSync('sub', path.join(site, 'inner'));
fs.mkdirSync(path.join(site, 'folder.js'));
fs.writeFileSync(path.join(site, 'secret.txt'), 'secret\n');
fs.chmodSync(path.join(site, 'secret.txt'), 0o000);
const fifo = spawnSync('mkfifo', [path.join(site, 'pipe.js')]).status === 0;

// The server on `folder`, in a process of its own, which ends when this
// one does (its standard input closes); resolves to its address.
const servers = [];
function start(folder) {
  const child = spawn(process.execPath, ['-e',
    'process.stdin.on("close", () => process.exit()).resume();' +
    `require(${JSON.stringify(serveJs)}).serve(${JSON.stringify(folder)}, 0)` +
    '.then((site) => console.log(site.url))'], { stdio: ['pipe', 'pipe', 'inherit'] });
  servers.push(child);
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      if (out.includes('\n')) resolve(out.trim());
    });
    child.on('exit', (code) => reject(new Error(`the server exited (${code}) before listening`)));
  });
}

function request(base, method, address) {
  return new Promise((resolve, reject) => {
    const call = http.request(base + address.replace(/^\//, ''), { method }, (response) => {
      let body = '';
      response.setEncoding('latin1');
      response.on('data', (chunk) => body += chunk);
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body }));
      response.on('error', reject);
    });
    call.setTimeout(10000, () => call.destroy(new Error(`${method} ${address.slice(0, 60)}: no answer in 10 s`)));
    call.on('error', reject);
    call.end();
  });
}

let base;
before(async () => {
  base = await start(site);
});
after(() => {
  for (const child of servers) child.kill();
});

async function stillServing(url = base) {
  const home = await request(url, 'GET', '/index.html');
  assert.strictEqual(home.status, 200, 'the server no longer answers a plain GET');
  assert.strictEqual(home.body, '<p>home</p>\n');
}

// 131,072 steps, 1.9 MiB encoded: near the longest address Chromium sends.
const script = 'script=' + encodeURIComponent('ticks 1; '.repeat(1 << 17));

// [what, method, address, status, body or null]
const cases = [
  ['a page', 'GET', '/index.html', 200, '<p>home</p>\n'],
  ['the site\'s page', 'GET', '/', 200, '<p>home</p>\n'],
  ['a folder\'s page', 'GET', '/sub/', 200, '<p>sub</p>\n'],
  ['a link to a folder inside', 'GET', '/inner/index.html', 200, '<p>sub</p>\n'],
  ['a page with 130,000 script steps in its address', 'GET', '/index.html?' + script, 200, '<p>home</p>\n'],
  ['HEAD, without the body', 'HEAD', '/page.js', 200, ''],
  ['a file that is not there', 'GET', '/none.js', 404, null],
  ['a link to /', 'GET', '/up/etc/passwd', 404, null],
  ['a link to / by HEAD', 'HEAD', '/up/etc/passwd', 404, ''],
  ['a link to a file outside', 'GET', '/out.txt', 404, null],
  ['a link to /proc/self/mem', 'GET', '/mem', 404, null],
  ['dots, encoded', 'GET', '/%2e%2e/outside.txt', 404, null],
  ['a folder named like a file', 'GET', '/folder.js', 404, null],
  ['a FIFO', 'GET', '/pipe.js', 404, null, !fifo && 'mkfifo failed'],
  ['a file no one may read', 'GET', '/secret.txt', 403, null, asRoot && 'root reads it anyway'],
  ['a bad escape', 'GET', '/%E0%A4%A', 400, null],
  ['a NUL in the name', 'GET', '/index.html%00.js', 400, null],
  ['POST', 'POST', '/index.html', 405, null],
  ['PUT', 'PUT', '/index.html', 405, null],
  ['DELETE', 'DELETE', '/index.html', 405, null],
  ['OPTIONS', 'OPTIONS', '/index.html', 405, null],
];

for (const [what, method, address, status, body, skip] of cases) {
  test(`${what}: ${method} answers ${status}`, { skip }, async () => {
    const answer = await request(base, method, address);
    assert.strictEqual(answer.status, status);
    if (body !== null) assert.strictEqual(answer.body, body);
    if (status === 405) assert.strictEqual(answer.headers.allow, 'GET, HEAD');
    if (status === 200) {
      const type = address.startsWith('/page.js') ? 'text/javascript' : 'text/html; charset=utf-8';
      assert.strictEqual(answer.headers['content-type'], type);
    }
    await stillServing();
  });
}

// A file the kernel refuses to read, even to root: /proc/self/mem read at
// its start fails with EIO once opened. Served from /proc/self itself, so
// the file lies inside the folder served.
test('a file whose read fails: GET answers 500 and the server goes on',
  { skip: !fs.existsSync('/proc/self/mem') && 'no /proc' }, async () => {
    const proc = await start('/proc/self');
    const answer = await request(proc, 'GET', '/mem');
    assert.strictEqual(answer.status, 500);
    const again = await request(proc, 'GET', '/cmdline');
    assert.strictEqual(again.status, 200);
    assert.match(again.body, /serve/);
  });
