// Serves the site (build/web/site) on 127.0.0.1 on a free port, for
// `./run --web` and the browser tests: static files only, nothing outside
// the site's folder.
//
// A file is served when its real path (links followed) lies inside the
// site's real path and it is a regular file, so a link in the site cannot
// lead out of it and a FIFO or device is never read. A file that cannot be
// opened or read is answered with a status and the server goes on serving.
// GET and HEAD only; any other method is answered 405.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript',
  '.wasm': 'application/wasm', '.css': 'text/css', '.gif': 'image/gif', '.png': 'image/png' };

// A page carries its settings, the script among them, in its address, so a
// long session makes a long request line. Node's 16 KiB default refuses
// about 1,600 script steps; 4 MiB is twice the longest address Chromium
// sends (2 MiB), so the server is never what limits a page. The server
// listens on 127.0.0.1 only, so the memory this lets a request take is
// the local user's own.
const maxHeaderSize = 4 * 1024 * 1024;

// Opening without blocking, so that a FIFO found in the site does not hold
// one of libuv's threads until a writer comes; and without following a link
// in the last step of a path already resolved.
const openFlags = fs.constants.O_RDONLY | (fs.constants.O_NONBLOCK || 0) | (fs.constants.O_NOFOLLOW || 0);

function inside(file, root) {
  return file === root || file.startsWith(root + path.sep);
}

function answer(response, status, text, headers = {}) {
  response.writeHead(status, { 'Content-Type': 'text/plain', ...headers }).end(text + '\n');
}

// The status for an error from resolving or opening a file.
function failure(error) {
  if (['ENOENT', 'ENOTDIR', 'ELOOP', 'ENAMETOOLONG'].includes(error.code)) return [404, 'not found'];
  if (['EACCES', 'EPERM'].includes(error.code)) return [403, 'forbidden'];
  return [500, 'cannot read the file'];
}

async function reply(request, response, root) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    answer(response, 405, 'method not allowed', { Allow: 'GET, HEAD' });
    return;
  }
  let name;
  try {
    name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  } catch {
    answer(response, 400, 'bad address');
    return;
  }
  if (name.includes('\0')) {
    answer(response, 400, 'bad address');
    return;
  }
  const written = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
  if (!inside(written, root)) {
    answer(response, 404, 'not found');
    return;
  }
  let handle;
  try {
    const real = await fs.promises.realpath(written);
    if (!inside(real, root)) {
      answer(response, 404, 'not found');
      return;
    }
    handle = await fs.promises.open(real, openFlags);
    if (!(await handle.stat()).isFile()) {
      await handle.close();
      answer(response, 404, 'not found');
      return;
    }
  } catch (error) {
    if (handle) handle.close().catch(() => {});
    answer(response, ...failure(error));
    return;
  }
  // The headers are only set here, not sent: they go with the first bytes
  // read, so a file that fails on its first read is still answered 500.
  response.statusCode = 200;
  response.setHeader('Content-Type', types[path.extname(written)] || 'application/octet-stream');
  response.setHeader('Cache-Control', 'no-cache');
  if (request.method === 'HEAD') {
    await handle.close();
    response.end();
    return;
  }
  const stream = handle.createReadStream();
  stream.on('error', () => {
    if (response.headersSent) {
      response.destroy();
    } else {
      response.removeHeader('Cache-Control');
      answer(response, 500, 'cannot read the file');
    }
  });
  // A client that goes away mid-file closes the file too.
  response.on('close', () => stream.destroy());
  stream.pipe(response);
}

async function serve(root, port = 0) {
  root = await fs.promises.realpath(path.resolve(root));
  const server = http.createServer({ maxHeaderSize }, (request, response) => {
    reply(request, response, root).catch(() => {
      if (!response.headersSent) answer(response, 500, 'server error');
      else response.destroy();
    });
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(port, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      close: () => new Promise((done) => server.close(done)),
    }));
  });
}

module.exports = { serve };

if (require.main === module) {
  const root = process.argv[2] || path.join(__dirname, '..', 'build', 'web', 'site');
  const page = process.argv[3] || '';
  serve(root).then((site) => {
    console.log(`Open ${site.url}${page} in a browser (Ctrl-C stops the server)`);
  }, (error) => {
    console.error(`serve.js: ${error.message}`);
    process.exit(1);
  });
}
