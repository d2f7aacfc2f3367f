// The browser build's costs, per program, beside the native build's (not a
// test: figures to read). Run by bench/web/run, which builds what it needs.
//
//   tick: the CPU time of one tick (its timer message, paint and present)
//         natively and in WebAssembly under Node, both headless, from runs of
//         N ticks less a run of none (the median of five); in the page, the
//         time the program runs between its waits, per tick, while animating
//         in real time (converting the changed box for the canvas and
//         putting it included), and the main thread's whole busy time per
//         tick over a scripted session of N ticks on virtual time (the
//         browser's own work as well); and the native program in its
//         window in real time, the like of the page's real-time figure: a
//         tick every 100 ms (50 ms for the clover), cold each time, with its
//         present.
//   thread: the page's main thread's busy time while animating in real time,
//         as a share of one core.
//   size: the program's .wasm and .js, gzipped (-9).
//   first frame: from the page's load event (and from navigation start) to
//         its first present.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { spawnSync } = require('child_process');
const h = require('../../tests/web/harness.js');

// Enough ticks that the engine's optimising compile of the hot code, which
// comes during the first thousands, weighs little: at 2,000 it was more than
// half of meshtilt's figure under Node.
const TICKS = Number(process.env.BENCH_TICKS || 10000);
const SECONDS = Number(process.env.BENCH_SECONDS || 10);

// The CPU seconds (user and system) of a headless run of `ticks` ticks, as
// the kernel counts them for the child (getrusage, through Python).
function cpuSeconds(command, args, ticks) {
  const measure = 'import resource, subprocess, sys\n' +
    'subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL)\n' +
    'u = resource.getrusage(resource.RUSAGE_CHILDREN)\n' +
    'print(u.ru_utime + u.ru_stime)\n';
  const run = spawnSync('python3', ['-c', measure, command, ...args], {
    encoding: 'utf8',
    env: { ...process.env, PLATFORM_BACKEND: 'headless', PLATFORM_SCRIPT: `ticks ${ticks}` },
  });
  if (run.status !== 0) throw new Error(`${command}: ${run.stderr}`);
  return Number(run.stdout.trim());
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ROUNDS = 5;

// Per tick, in milliseconds: the median of five differences, so that
// start-up and the machine's other load count as little as they can.
function perTick(command, args) {
  const rounds = [];
  for (let round = 0; round < ROUNDS; ++round)
    rounds.push((cpuSeconds(command, args, TICKS) - cpuSeconds(command, args, 0)) / TICKS);
  return median(rounds) * 1000;
}

// The native program as it runs for a user: in its window (on an Xvfb
// server of its own), a tick every 100 ms (50 for the clover), its present
// included; the CPU milliseconds per tick from runs of 1 s and 6 s, less
// the shorter, the median of five. The like of "in the page, real time".
function nativeRealTime(binary, ticksPerSecond) {
  const measure = 'import os, signal, subprocess, sys, time\n' +
    'xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-nolisten", "tcp"], stdout=subprocess.PIPE,\n' +
    '                        stderr=subprocess.DEVNULL)\n' +
    'display = ":" + xvfb.stdout.readline().decode().strip()\n' +
    'def cpu(seconds):\n' +
    '    env = dict(os.environ, DISPLAY=display, PLATFORM_BACKEND="window")\n' +
    '    env.pop("WAYLAND_DISPLAY", None)\n' +
    '    program = subprocess.Popen([sys.argv[1]], env=env, stdout=subprocess.DEVNULL)\n' +
    '    time.sleep(seconds)\n' +
    '    os.kill(program.pid, signal.SIGTERM)\n' +
    '    usage = os.wait4(program.pid, 0)[2]\n' +
    '    return usage.ru_utime + usage.ru_stime\n' +
    'try:\n' +
    '    rounds = sorted(cpu(6) - cpu(1) for _ in range(5))\n' +
    '    print(rounds[2])\n' +
    'finally:\n' +
    '    xvfb.terminate()\n';
  const run = spawnSync('python3', ['-c', measure, binary], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`${binary} in a window: ${run.stderr}`);
  return (Number(run.stdout.trim()) / (5 * ticksPerSecond)) * 1000;
}

// The page's main thread: busy milliseconds per tick on virtual time.
async function pageTick(browser, site, program) {
  const page = await browser.newPage();
  await page.goto(`${site.url}${program}.html?PLATFORM_SCRIPT=ticks+5`);
  await h.waitForExit(page);
  await page.close();
  const run = await h.openProgram(browser, site, program, { PLATFORM_SCRIPT: `ticks ${TICKS}` }, { fast: true });
  const before = await run.metrics();
  await h.waitForExit(run, 300000);
  const after = await run.metrics();
  await run.close();
  return ((after.TaskDuration - before.TaskDuration) * 1000) / TICKS;
}

async function pageLoad(browser, site, program) {
  const page = await browser.newPage();
  await page.goto(`${site.url}${program}.html`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.platformPage.firstFrameAt !== null, { timeout: 20000 });
  const times = await page.evaluate(() => {
    const navigation = performance.getEntriesByType('navigation')[0];
    return { load: navigation.loadEventStart, first: window.platformPage.firstFrameAt };
  });
  // Five windows of a fifth of the time each; each figure their median.
  const sample = async () => {
    const metrics = await page.metrics();
    const [presented, busy, put] = await page.evaluate(() => [window.platformPage.presented,
      window.platformPage.busy, window.platformPage.putTime]);
    return { metrics, presented, busy, put };
  };
  const windows = [];
  let before = await sample();
  for (let round = 0; round < ROUNDS; ++round) {
    await new Promise((resolve) => setTimeout(resolve, (SECONDS * 1000) / ROUNDS));
    const after = await sample();
    const ticks = after.presented - before.presented;
    windows.push({
      thread: (after.metrics.TaskDuration - before.metrics.TaskDuration) /
        (after.metrics.Timestamp - before.metrics.Timestamp),
      inPage: (after.busy - before.busy) / ticks,
      put: (after.put - before.put) / ticks,
    });
    before = after;
  }
  await page.close();
  const of = (key) => median(windows.map((w) => w[key]));
  return { sinceLoad: times.first - times.load, sinceStart: times.first, thread: of('thread') * 100,
    inPage: of('inPage'), put: of('put') };
}

const gzipped = (file) => zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length / 1024;

(async () => {
  const site = await h.serve(h.builds.site);
  const browser = await h.launch();
  const rows = [];
  try {
    for (const program of h.programs) {
      const binary = path.join(h.builds.native, 'programs', program);
      const native = perTick(binary, []);
      const window = nativeRealTime(binary, 1000 / Number(h.exercise(program).timer_ms));
      const node = perTick(process.execPath, [path.join(h.builds.web, 'node', `${program}.js`)]);
      const page = await pageTick(browser, site, program);
      const load = await pageLoad(browser, site, program);
      const wasm = gzipped(path.join(h.builds.site, `${program}.wasm`));
      const js = gzipped(path.join(h.builds.site, `${program}.js`));
      rows.push({ program, native, window, node, page, ...load, wasm, js });
      console.error(`${program} done`);
    }
  } finally {
    await browser.close();
    await site.close();
  }
  const f = (value, digits = 2) => value.toFixed(digits);
  console.log(`${TICKS} ticks; ${SECONDS} s of real time for the main thread`);
  console.log('| program | native | wasm under Node | ratio | native in its window, real time | ' +
    'in the page, real time (of which the put) | ratio to native in its window | ratio to native | ' +
    'page main thread, back to back | main thread while animating | wasm + js gzipped | ' +
    'first frame after load (after navigation start) |');
  console.log('|---|---|---|---|---|---|---|---|---|---|---|---|');
  for (const r of rows)
    console.log(`| ${r.program} | ${f(r.native, 3)} ms | ${f(r.node, 3)} ms | ${f(r.node / r.native)} | ` +
      `${f(r.window, 3)} ms | ${f(r.inPage, 3)} ms (${f(r.put, 3)} ms) | ${f(r.inPage / r.window)} | ` +
      `${f(r.inPage / r.native)} | ${f(r.page, 3)} ms | ` +
      `${f(r.thread)} % | ${f(r.wasm, 1)} + ${f(r.js, 1)} = ${f(r.wasm + r.js, 1)} KB | ` +
      `${f(r.sinceLoad, 0)} ms (${f(r.sinceStart, 0)} ms) |`);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
