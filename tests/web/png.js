// Reads the PNG files the layer writes (8-bit RGB or RGBA, not interlaced)
// into { width, height, rgb }, three bytes a pixel, so that frames from the
// native writer (libpng) and the browser build's own compare as pixels.
'use strict';
const fs = require('fs');
const zlib = require('zlib');

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

function decodePng(bytes) {
  if (bytes.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8], colour = body[9], interlace = body[12];
      if (depth !== 8 || (colour !== 2 && colour !== 6) || interlace !== 0)
        throw new Error(`unsupported PNG: depth ${depth}, colour type ${colour}`);
      channels = colour === 2 ? 3 : 4;
    } else if (type === 'IDAT') data.push(body);
    else if (type === 'IEND') break;
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const image = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = y * stride;
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? image[row + x - channels] : 0;
      const b = y > 0 ? image[row - stride + x] : 0;
      const c = x >= channels && y > 0 ? image[row - stride + x - channels] : 0;
      const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      if (predictor === undefined) throw new Error(`bad PNG filter ${filter}`);
      image[row + x] = (line[x] + predictor) & 0xff;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) image.copy(rgb, i * 3, i * channels, i * channels + 3);
  return { width, height, rgb };
}

const readPng = (path) => decodePng(fs.readFileSync(path));

// Where two images first differ, in words; null when they are the same.
function firstDifference(expected, actual) {
  if (expected.width !== actual.width || expected.height !== actual.height)
    return `size ${actual.width}x${actual.height}, expected ${expected.width}x${expected.height}`;
  const index = expected.rgb.findIndex((byte, i) => byte !== actual.rgb[i]);
  if (index < 0) return null;
  const pixel = Math.floor(index / 3);
  const hex = (image) => image.rgb.subarray(pixel * 3, pixel * 3 + 3).toString('hex');
  let count = 0;
  for (let i = 0; i < expected.rgb.length; i += 3)
    if (expected.rgb.compare(actual.rgb, i, i + 3, i, i + 3) !== 0) ++count;
  return `${count} pixels differ, the first at (${pixel % expected.width}, ` +
    `${Math.floor(pixel / expected.width)}): ${hex(actual)}, expected ${hex(expected)}`;
}

module.exports = { decodePng, readPng, firstDifference };
