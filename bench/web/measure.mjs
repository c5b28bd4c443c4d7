// Figures of the web build for bench/README.md ("Web build"):
//   node bench/web/measure.mjs [native-farcorner]    (default build/release/farcorner)
// Needs the staged page (scripts/web.sh or scripts/web-ci.sh), build/web/farcorner.js (the
// node build of the headless game) and tests/web's node_modules (npm ci there).
// Prints sizes, the time to the first frame in headless Chromium as a phone, a bot game's time
// under node against native, and what the idle page costs.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { launch, open, pageDir, phone, root, startServer, tapAt, tapText, waitText } from '../../tests/web/support.mjs';

const native = path.resolve(process.argv[2] || path.join(root, 'build/release/farcorner'));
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

sizes();
const served = await startServer();
const browser = await launch();
try {
  await firstFrame(browser, served.url);
  await idle(browser, served.url);
  await botInChromium(browser, served.url);
} finally {
  await browser.close();
  served.server.close();
}
bot();
