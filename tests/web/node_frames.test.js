// The layer built for WebAssembly, run headless under Node, draws exactly
// the native build's frames: the same float roundings, the same pixels.
'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const h = require('./harness.js');
const { firstDifference } = require('./png.js');

const folder = h.scratchFolder();
const runNode = (program, settings) =>
  h.runWith(process.execPath, [path.join(h.builds.web, 'node', `${program}.js`)], settings);

describe('the headless layer under Node', () => {
  for (const program of h.programs) {
    it(`${program} draws the native frames at 0, 1, 7, 100 and 1000 ticks`, () => {
      for (const ticks of [0, 1, 7, 100, 1000]) {
        const native = h.nativeFrame(program, ticks, null, folder);
        const wasm = h.frameOf(runNode, program, ticks, null, folder);
        assert.strictEqual(firstDifference(native, wasm), null, `${program} after ${ticks} ticks`);
      }
    });
  }

  it('holds the largest client, and a resize between two of the largest, with the native pixels', () => {
    // Two framebuffers of 1 GiB are held at once while the window resizes.
    const script = (file) => `ticks 1; resize 16384 16383; ticks 1; resize 16384 16384; ticks 1; fingerprint ${file}`;
    const prints = ['native', 'node'].map((name) => path.join(folder, `largest-${name}.txt`));
    const settings = (file) => ({ PLATFORM_CLIENT: '16384x16384', PLATFORM_SCRIPT: script(file) });
    assert.strictEqual(h.runNative('gridspin', settings(prints[0])).status, 0);
    const wasm = runNode('gridspin', settings(prints[1]));
    assert.strictEqual(wasm.status, 0, wasm.stderr);
    const [native, node] = prints.map((file) => fs.readFileSync(file, 'utf8'));
    assert.match(native, /^16384x16384 /);
    assert.strictEqual(node, native);
  });

  it('stops on a setting it cannot use with the native line and exit code', () => {
    for (const settings of [{ PLATFORM_SHOW: 'sideways' }, { PLATFORM_CLIENT: '10x' },
      { PLATFORM_SCRIPT: 'ticks many' }]) {
      const native = h.runNative('meshtilt', settings);
      const wasm = runNode('meshtilt', settings);
      assert.strictEqual(wasm.status, native.status);
      assert.strictEqual(wasm.stderr, native.stderr);
    }
  });

  it('warns of a name that is no setting with the native line, and goes on', () => {
    const settings = { PLATFORM_CLIEN: '400x300', PLATFORM_SCRIPT: 'ticks 1' };
    const native = h.runNative('gridspin', settings);
    const wasm = runNode('gridspin', settings);
    assert.strictEqual(wasm.status, 0);
    assert.strictEqual(wasm.stderr, 'gridspin: PLATFORM_CLIEN is not a setting; did you mean PLATFORM_CLIENT?\n');
    assert.strictEqual(wasm.stderr, native.stderr);
  });

  it('says in one line that it makes no recordings, before it opens any output', () => {
    const outputs = { trace: path.join(folder, 'refused-trace.txt'),
      capture: path.join(folder, 'refused-frames'), fingerprint: path.join(folder, 'refused-prints.txt') };
    const run = runNode('gridspin', { PLATFORM_RECORD: path.join(folder, 'run.gif'), PLATFORM_SCRIPT: 'ticks 1',
      PLATFORM_TRACE: outputs.trace, PLATFORM_CAPTURE: outputs.capture, PLATFORM_FINGERPRINT: outputs.fingerprint });
    assert.strictEqual(run.status, 2);
    assert.match(run.stderr, /^gridspin: PLATFORM_RECORD: recordings are not made in the browser.*\n$/);
    for (const [name, file] of Object.entries(outputs))
      assert.ok(!fs.existsSync(file), `the ${name} was not opened`);
  });
});
