// Shared by the browser tests and the web figures: the page served from the build folder and
// Debian's Chromium in phone emulation, driven through playwright-core (no browser download).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { createServer, listen } from '../../web/serve.mjs';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const pageDir = path.resolve(process.env.FC_WEB_PAGE || path.join(root, 'build/web/page'));
export const shotDir = path.join(root, 'build/web/screenshots');

export const phone = {
  viewport: { width: 390, height: 844 },
  deviceScaleFactor: 3,
  isMobile: true,
  hasTouch: true,
};

// `extra`: files served beside the page's own, by their path ('/fixtures/a.jsonl' -> bytes),
// looked up at each request, so a test may fill it once the server runs.
export async function startServer(extra = new Map()) {
  if (!fs.existsSync(path.join(pageDir, 'index.html')))
    throw new Error(`${pageDir}/index.html is missing: build farcorner_web and run node web/stage.mjs`);
  const page = createServer(pageDir);
  const server = http.createServer((req, res) => {
    const body = extra.get((req.url || '').split('?')[0]);
    if (!body) return page.emit('request', req, res);
    res.writeHead(200, { 'Content-Type': 'application/x-ndjson', 'Content-Length': body.length, 'Cache-Control': 'no-cache' });
    res.end(body);
  });
  // localhost is a secure context: Web Locks and the service worker work there.
  const port = await listen(server, '127.0.0.1', 0);
  return { server, url: `http://localhost:${port}/` };
}

export async function launch() {
  const executablePath = process.env.CHROMIUM || '/usr/bin/chromium';
  // Chromium refuses its sandbox to root (CI runs as root).
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  return chromium.launch({ executablePath, args, headless: true });
}

// Chromium for one file of tests that serves its pages itself, started before its tests and
// stopped after: {browser} once they run.
export function useBrowser() {
  const env = {};
  before(async () => { env.browser = await launch(); });
  after(async () => env.browser?.close());
  return env;
}

// The server and Chromium for one file of tests, started before its tests and stopped after:
// {served, browser} once they run.
export function usePage(extra = new Map()) {
  const env = {};
  before(async () => {
    env.served = await startServer(extra);
    env.browser = await launch();
  });
  after(async () => {
    await env.browser?.close();
    env.served?.server.close();
  });
  return env;
}

// A new tab whose console is kept in `page.logs`, for the test's output on failure.
export async function newPage(context) {
  const page = await context.newPage();
  page.logs = [];
  page.on('console', (m) => page.logs.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => page.logs.push(`pageerror: ${e.message}`));
  return page;
}

// The page up to its first frame.
export async function open(context, url) {
  const page = await newPage(context);
  await page.goto(url);
  await ready(page);
  return page;
}

// The page opened at `url` on the phone, its start overlay tapped away, at rest.
export async function openStarted(context, url) {
  const page = await open(context, url);
  await tapStart(page);
  await settle(page);
  return page;
}

// The tap that takes the start overlay away: the middle of the screen, whatever its shape. The
// next press comes after the page's one-intent time, as a player's would: one sooner is taken
// for the start's double tap and goes nowhere.
export async function tapStart(page) {
  const { width, height } = page.viewportSize();
  await tapAt(page, width / 2, height / 2);
  await page.waitForTimeout(350);
}

// From the main menu: 新游戏, no tutorial, up to the new game's stats.
export async function newGameWithoutTutorial(page) {
  await tapText(page, '新游戏');
  await waitText(page, '是否进行新手教程？');
  await tapText(page, '否');
  await waitText(page, '行动力：100');
}

export async function ready(page, timeout = 60000) {
  await page.waitForFunction(() => window.Module && Module.fcReady === true && Module.fcTest, null, { timeout });
}

export const texts = (page) => page.evaluate(() => Module.fcTest.texts());
export const frames = (page) => page.evaluate(() => Module.fcTest.frames());

export async function findText(page, text) {
  return (await texts(page)).find((t) => t.text === text) || null;
}

export async function waitText(page, text, timeout = 15000) {
  await page.waitForFunction((s) => Module.fcTest.texts().some((t) => t.text === s), text, { timeout })
    .catch((e) => { throw new Error(`"${text}" never drawn: ${e.message}\n${page.logs.join('\n')}`); });
  return findText(page, text);
}

const centre = (box) => ({ x: box.x + box.w / 2, y: box.y + box.h / 2 });

export async function tapAt(page, x, y) {
  await page.touchscreen.tap(x, y);
}

// A tap as a player makes it: on what is drawn once the screen has come to rest.
export async function tapText(page, text) {
  await waitText(page, text);
  await settle(page, 300);
  const box = await findText(page, text);
  const c = centre(box);
  await tapAt(page, c.x, c.y);
}

export async function tapObject(page, name) {
  const box = await page.evaluate((n) => Module.fcTest.locate(n), name);
  if (!box) throw new Error(`no object "${name}" on the screen`);
  const c = centre(box);
  await tapAt(page, c.x, c.y);
}

// Waits until nothing has been drawn for `quiet` ms: walks, enemy turns and fades are over.
export async function settle(page, quiet = 700, timeout = 20000) {
  const start = Date.now();
  let last = await frames(page), since = Date.now();
  while (Date.now() - since < quiet) {
    if (Date.now() - start > timeout) throw new Error('the page never stopped drawing');
    await page.waitForTimeout(100);
    const now = await frames(page);
    if (now !== last) { last = now; since = Date.now(); }
  }
}

// A one-cell walk from where the player stands, onto the first neighbour that takes it; false
// when none does or the action is too low for one.
export async function walkOneCell(page) {
  const from = await playerCell(page);
  for (const [dx, dy] of [[0, 1], [1, 0], [-1, 0], [0, -1]]) {
    const before = (await stats(page)).action;
    if (before < 10) return false;
    const at = await page.evaluate(([x, y]) => Module.fcTest.cellToCss(x, y), [from.x + dx, from.y + dy]);
    await tapAt(page, at.x, at.y);
    await settle(page, 500);
    if ((await stats(page)).action !== before) return true;
  }
  return false;
}

// The player's three stats as the labels show them.
export async function stats(page) {
  const all = await texts(page);
  const read = (prefix) => {
    const t = all.find((x) => x.text.startsWith(prefix));
    return t ? Number(t.text.slice(prefix.length)) : NaN;
  };
  return { hp: read('血量：'), food: read('饱食度：'), action: read('行动力：') };
}

// Runs in the page: the cell whose drawn centre is nearest the player's picture, and how far.
export function playerCellInPage() {
  const box = Module.fcTest.locate('Player');
  const cx = box.x + box.w / 2, cy = box.y + box.h / 2;
  let best = null;
  for (let x = -3; x <= 3; x++) for (let y = -4; y <= 5; y++) {
    const c = Module.fcTest.cellToCss(x, y), d = Math.hypot(c.x - cx, c.y - cy);
    if (!best || d < best.d) best = { x, y, d };
  }
  return best;
}
export const playerCell = (page) => page.evaluate(playerCellInPage);

export async function shoot(page, name) {
  fs.mkdirSync(shotDir, { recursive: true });
  const file = path.join(shotDir, `${name}.png`);
  await page.screenshot({ path: file });
  return file;
}
