// Figures of the web build for bench/README.md ("Web build"):
//   node bench/web/measure.mjs [native-farcorner]    (default build/release/farcorner)
// Needs the staged page (scripts/web.sh or scripts/web-ci.sh), build/web/farcorner.js (the
// node build of the headless game) and tests/web's node_modules (npm ci there).
// Prints sizes, the time to the first frame in headless Chromium as a phone, a bot game's time
// under node against native, what the idle page costs, and what a walk frame costs the page's
// main thread at 1x and 4x CPU throttling.
//   node bench/web/measure.mjs --walk    only the walk frames
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import {
  launch, newGameWithoutTutorial, open, pageDir, phone, root, settle, startServer, tapAt, tapStart, tapText, waitText, walkOneCell,
} from '../../tests/web/support.mjs';

const walkOnly = process.argv.includes('--walk');
const native = path.resolve(process.argv.slice(2).find((a) => !a.startsWith('--')) || path.join(root, 'build/release/farcorner'));
const kb = (n) => `${(n / 1024).toFixed(0)} KiB`;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function sizes() {
  console.log('| file | raw | gzip -9 | brotli -q 11 |');
  console.log('|---|---|---|---|');
  for (const f of ['farcorner.wasm', 'farcorner.js', 'farcorner.data', 'index.html', 'sw.js']) {
    const body = fs.readFileSync(path.join(pageDir, f));
    const gz = zlib.gzipSync(body, { level: 9 }).length;
    const br = zlib.brotliCompressSync(body, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
    console.log(`| ${f} | ${kb(body.length)} | ${kb(gz)} | ${kb(br)} |`);
  }
  const walk = (d) => fs.readdirSync(d, { withFileTypes: true })
    .reduce((n, e) => n + (e.isDirectory() ? walk(path.join(d, e.name)) : fs.statSync(path.join(d, e.name)).size), 0);
  console.log(`assets/ folder: ${kb(walk(path.join(root, 'assets')))}`);
}

async function firstFrame(browser, url) {
  const cold = [], warm = [];
  for (let i = 0; i < 5; i++) {
    const context = await browser.newContext(phone);
    const page = await open(context, url);
    cold.push(await page.evaluate(() => window.fcFirstFrameMs));
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await page.reload();
    await page.waitForFunction(() => window.Module && Module.fcReady === true);
    warm.push(await page.evaluate(() => window.fcFirstFrameMs));
    await context.close();
  }
  console.log(`first frame after navigation start, median of 5: ${median(cold).toFixed(0)} ms fresh, ` +
    `${median(warm).toFixed(0)} ms on a reload from the service worker's cache`);
  console.log(`  (fresh: ${cold.map((x) => x.toFixed(0)).join(', ')}; cached: ${warm.map((x) => x.toFixed(0)).join(', ')})`);
}

async function idle(browser, url) {
  const context = await browser.newContext(phone);
  const page = await open(context, url);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const measure = async (what) => {
    await page.waitForTimeout(1500);
    const metric = async () => {
      const m = (await cdp.send('Performance.getMetrics')).metrics;
      return Object.fromEntries(m.map((x) => [x.name, x.value]));
    };
    const f0 = await page.evaluate(() => Module.fcTest.frames()), m0 = await metric(), t0 = Date.now();
    await page.waitForTimeout(5000);
    const f1 = await page.evaluate(() => Module.fcTest.frames()), m1 = await metric(), s = (Date.now() - t0) / 1000;
    const cpu = (k) => ((m1[k] - m0[k]) / s * 100).toFixed(2);
    console.log(`idle ${what}: ${((f1 - f0) / s).toFixed(2)} presents/s, main thread busy ${cpu('TaskDuration')} % ` +
      `(script ${cpu('ScriptDuration')} %) over ${s.toFixed(1)} s`);
  };
  await measure('under the play icon');
  await tapAt(page, 195, 422);
  await waitText(page, '新游戏');
  await measure('main menu');
  await tapText(page, '新游戏');
  await waitText(page, '是否进行新手教程？');
  await tapText(page, '否');
  await waitText(page, '行动力：100');
  await measure('game screen');
  await context.close();
}

// The bot inside the page (?autoplay), timed, its results held against the native build's.
async function botInChromium(browser, url) {
  const args = ['--headless', '--autoplay', '--games', '3', '--seed', '1'];
  const want = execFileSync(native, args, { encoding: 'utf8' }).trim().split('\n');
  const runs = [];
  let same = true;
  for (let i = 0; i < 3; i++) {
    const context = await browser.newContext(phone);
    const page = await context.newPage();
    await page.goto(`${url}?autoplay&games=3&seed=1`);
    await page.waitForFunction((n) => (window.fcPrinted || []).length >= n, want.length, { timeout: 120000 });
    const got = await page.evaluate(() => ({ lines: fcPrinted.map((p) => p.text), ms: fcPrinted[fcPrinted.length - 1].ms - fcRuntimeMs }));
    same = same && got.lines.join('\n') === want.join('\n');
    if (!same && i === 0) console.log(`the bot in Chromium differs from native:\n${got.lines.join('\n')}\nnative:\n${want.join('\n')}`);
    runs.push(got.ms);
    await context.close();
  }
  const t = process.hrtime.bigint();
  execFileSync(native, args, { stdio: 'ignore' });
  const nat = Number(process.hrtime.bigint() - t) / 1e6;
  console.log(`bot in Chromium, 3 games of seed 1 (results ${same ? 'identical to' : 'NOT identical to'} native): median ${median(runs).toFixed(0)} ms ` +
    `from the runtime's start to the last result (${runs.map((x) => x.toFixed(0)).join(', ')}); native ${nat.toFixed(0)} ms wall`);
}

function bot() {
  const args = ['--headless', '--autoplay', '--games', '3', '--seed', '1'];
  const time = (cmd, a) => {
    const runs = [];
    for (let i = 0; i < 3; i++) {
      const t = process.hrtime.bigint();
      execFileSync(cmd, a, { stdio: ['ignore', 'ignore', 'inherit'] });
      runs.push(Number(process.hrtime.bigint() - t) / 1e6);
    }
    return median(runs);
  };
  const web = time('node', ['--no-experimental-fetch', path.join(root, 'build/web/farcorner.js'), ...args]);
  const nat = time(native, args);
  console.log(`bot, 3 games of seed 1, wall time, median of 3: ${nat.toFixed(0)} ms native (${path.relative(root, native)}), ` +
    `${web.toFixed(0)} ms as WebAssembly under node ${process.version} (${(web / nat).toFixed(2)}x)`);
}

// The main thread's tasks that ran an animation frame while the player walked one cell there
// and back, from a Chromium trace: each task's time, and what in those tasks took it.
const traceCategories = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'toplevel', 'blink', 'cc',
  'gpu', 'viz', 'benchmark', 'blink.console'];
async function walkFrames(browser, url, rate) {
  const context = await browser.newContext(phone);
  const page = await open(context, `${url}?seed=4`);
  await tapStart(page);
  await newGameWithoutTutorial(page);
  await settle(page);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  await browser.startTracing(page, { categories: traceCategories });
  let walks = 0;
  for (let round = 0; round < 4; round++) if (await walkOneCell(page)) walks++;
  const trace = JSON.parse((await browser.stopTracing()).toString('utf8'));
  await context.close();
  const events = trace.traceEvents || trace;
  const names = new Map();
  for (const e of events) if (e.ph === 'M' && e.name === 'thread_name') names.set(`${e.pid}:${e.tid}`, e.args.name);
  const fired = events.filter((e) => e.name === 'FireAnimationFrame' && names.get(`${e.pid}:${e.tid}`) === 'CrRendererMain');
  const thread = fired.length ? `${fired[0].pid}:${fired[0].tid}` : '';
  const main = events.filter((e) => `${e.pid}:${e.tid}` === thread && e.ph === 'X' && e.dur !== undefined);
  const isTask = (e) => e.name === 'ThreadControllerImpl::RunTask' || e.name === 'RunTask';
  // Tasks run inside tasks (a nested loop) count once, in the outermost.
  let openUntil = -Infinity;
  const all = main.filter(isTask).sort((x, y) => x.ts - y.ts || y.dur - x.dur).filter((t) => {
    if (t.ts < openUntil) return false;
    openUntil = t.ts + t.dur;
    return true;
  });
  const frameTasks = all.filter((t) => fired.some((f) => f.ts >= t.ts && f.ts <= t.ts + t.dur));
  // Work a frame leaves to later tasks counts too: every task from a walk's first frame to
  // 50 ms after its last, shared out over the walk's frames.
  const starts = frameTasks.map((t) => t.ts).sort((x, y) => x - y);
  const walksAt = [];
  for (const t of starts) {
    const w = walksAt[walksAt.length - 1];
    if (w && t - w.end < 300000) w.end = t; else walksAt.push({ start: t, end: t });
  }
  const during = all.filter((t) => walksAt.some((w) => t.ts >= w.start && t.ts <= w.end + 50000));
  const perFrame = during.reduce((n, t) => n + t.dur, 0) / 1000 / Math.max(1, frameTasks.length);
  // The thread's own CPU time leaves out what other processes took from it (not the throttling,
  // which Chromium makes by holding the thread: at 4x only the wall time counts).
  const cpu = frameTasks.map((t) => (t.tdur ?? t.dur) / 1000);
  const inside = new Map();
  for (const e of main) {
    if (isTask(e) || !during.some((t) => e.ts >= t.ts && e.ts + e.dur <= t.ts + t.dur)) continue;
    inside.set(e.name, (inside.get(e.name) || 0) + e.dur);
  }
  const ms = frameTasks.map((t) => t.dur / 1000).sort((x, y) => x - y);
  const top = [...inside].sort((x, y) => y[1] - x[1]).slice(0, 8)
    .map(([n, d]) => `${n} ${(d / 1000 / Math.max(1, frameTasks.length)).toFixed(2)}`).join(', ');
  console.log(`walk at ${rate}x CPU throttling, ${walks} one-cell walks, ${ms.length} frames: main thread ` +
    `${perFrame.toFixed(1)} ms a frame (all its tasks during the walks); the frame's own task median ` +
    `${median(ms).toFixed(1)} ms, ${ms[0].toFixed(1)} to ${ms[ms.length - 1].toFixed(1)} ms, its thread time median ` +
    `${median(cpu).toFixed(1)} ms`);
  console.log(`  a frame's share, ms (nested events count in each parent): ${top}`);
}

if (!walkOnly) sizes();
const served = await startServer();
const browser = await launch();
try {
  if (!walkOnly) {
    await firstFrame(browser, served.url);
    await idle(browser, served.url);
    await botInChromium(browser, served.url);
  }
  for (const rate of [1, 4]) await walkFrames(browser, served.url, rate);
} finally {
  await browser.close();
  served.server.close();
}
if (!walkOnly) bot();
