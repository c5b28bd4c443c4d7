// The page while it loads, in Debian's Chromium as a phone: every way a file can fail to come
// is told in one line with a 重试 button, and 重试 gets to a working game once the file is
// back; the bar counts every file and is never full before the game shows; a second tab says
// why it waits; the canvas and the start overlay have names.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import { createServer, listen } from '../../web/serve.mjs';
import {
  newGameWithoutTutorial, newPage, open, pageDir, phone, ready, shoot, tapAt, tapStart, useBrowser,
} from './support.mjs';

const env = useBrowser();

const upright = { width: 390, height: 844 };
const onItsSide = { width: 844, height: 390 };
const sizeOf = (file, dir = pageDir) => fs.statSync(path.join(dir, file)).size;

// The page's own server, with faults put in front of chosen files (by name, any version).
async function faultyServer(dir = pageDir) {
  const files = createServer(dir).listeners('request')[0];
  const faults = new Map();
  const server = http.createServer((req, res) => {
    const name = path.posix.basename((req.url || '/').split('?')[0]);
    const fault = faults.get(name);
    if (fault) fault(req, res, path.join(dir, name)); else files(req, res);
  });
  const port = await listen(server, '127.0.0.1', 0);
  return {
    url: `http://localhost:${port}/`,
    faults,
    close() { server.closeAllConnections(); server.close(); },
  };
}

const headers = (length) => ({ 'Content-Type': 'application/octet-stream', 'Content-Length': length, 'Cache-Control': 'no-cache' });
const fault = {
  status: (code) => (req, res) => { res.writeHead(code, { 'Content-Type': 'text/plain' }); res.end(`${code}\n`); },
  hangUp: (req) => req.socket.destroy(),
  silent: () => {},
  // The real file's first part, then the connection drops, or nothing more comes.
  part: (share, then) => (req, res, file) => {
    const bytes = fs.readFileSync(file);
    res.writeHead(200, headers(bytes.length));
    res.write(bytes.subarray(0, Math.floor(bytes.length * share)));
    if (then === 'drop') setTimeout(() => res.destroy(), 50);
  },
  body: (make) => (req, res, file) => {
    const bytes = make(fs.statSync(file).size);
    res.writeHead(200, headers(bytes.length));
    res.end(bytes);
  },
};
// A wasm header and then nothing a browser can compile, of the real file's size.
const uncompilable = (size) => Buffer.concat([Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]), Buffer.alloc(size - 8, 0xff)]);
const garbage = (size) => Buffer.alloc(size, 0x5a);
const throwingScript = (size) => Buffer.from("throw new Error('a build that breaks as it starts');".padEnd(size, ' '));
const notFoundPage = () => Buffer.from('<!doctype html><title>Not found</title><h1>Not found</h1>\n');
const stallQuickly = () => { window.fcStallMs = 1500; };

async function failedLoad(page, url) {
  await page.goto(url);
  await page.waitForSelector('#fc-problem:not(.fc-hidden)', { timeout: 20000 })
    .catch((e) => { throw new Error(`no failure line: ${e.message}\n${page.logs.join('\n')}`); });
  return page;
}

// What the failed page shows, as a player and a screen reader meet it.
async function told(page) {
  return page.evaluate(() => {
    const shown = (id) => { const el = document.getElementById(id); return !el.classList.contains('fc-hidden') && el.offsetParent !== null; };
    const retry = document.getElementById('fc-retry');
    const box = retry.getBoundingClientRect();
    return {
      line: document.getElementById('fc-problem').textContent,
      alert: document.getElementById('fc-problem').getAttribute('role'),
      bar: shown('fc-bar'),
      start: shown('fc-start'),
      retry: { shown: shown('fc-retry'), label: retry.textContent, w: box.width, h: box.height, focused: document.activeElement === retry },
      game: Boolean(window.Module && Module.fcReady),
    };
  });
}

const cases = [
  { name: 'the data package is not found', file: 'farcorner.data', serve: fault.status(404), line: '游戏数据下载失败（404）' },
  { name: 'the server fails on the data package', file: 'farcorner.data', serve: fault.status(500), line: '游戏数据下载失败（500）' },
  { name: 'farcorner.js is not found', file: 'farcorner.js', serve: fault.status(404), line: '游戏程序下载失败（404）' },
  { name: 'the wasm is not found', file: 'farcorner.wasm', serve: fault.status(503), line: '游戏程序下载失败（503）' },
  { name: 'the connection drops before the wasm', file: 'farcorner.wasm', serve: fault.hangUp, line: '网络中断，游戏未能载入' },
  { name: 'the connection drops halfway through the data', file: 'farcorner.data', serve: fault.part(0.5, 'drop'), line: '网络中断，游戏未能载入' },
  { name: 'the wasm is blocked in the browser', route: ['farcorner.wasm', 'blockedbyclient'], line: '网络中断，游戏未能载入' },
  { name: 'farcorner.js never answers', file: 'farcorner.js', serve: fault.silent, init: stallQuickly, line: '网络超时，游戏未能载入' },
  { name: 'the data stops coming halfway', file: 'farcorner.data', serve: fault.part(0.5), init: stallQuickly, line: '网络超时，游戏未能载入' },
  { name: 'the wasm comes as something else', file: 'farcorner.wasm', serve: fault.body(garbage), line: '游戏程序文件已损坏' },
  { name: 'a page is served in place of the data', file: 'farcorner.data', serve: fault.body(notFoundPage), line: '游戏数据文件已损坏' },
  { name: 'the wasm cannot be compiled', file: 'farcorner.wasm', serve: fault.body(uncompilable), line: '此浏览器无法运行游戏' },
  { name: 'the browser has no WebAssembly', init: () => { delete window.WebAssembly; }, line: '此浏览器无法运行游戏' },
  { name: 'farcorner.js throws as it starts', file: 'farcorner.js', serve: fault.body(throwingScript), line: '游戏启动失败' },
];

describe('a load that fails says what failed and offers 重试', { concurrency: 4 }, () => {
  for (const c of cases) {
    test(c.name, async () => {
      const served = await faultyServer();
      const context = await env.browser.newContext(phone);
      try {
        if (c.file) served.faults.set(c.file, c.serve);
        if (c.init) await context.addInitScript(c.init);
        const page = await newPage(context);
        if (c.route) await page.route(new RegExp(c.route[0].replace('.', '\\.')), (r) => r.abort(c.route[1]));
        await failedLoad(page, served.url);
        const seen = await told(page);
        assert.deepEqual(seen, {
          line: c.line, alert: 'alert', bar: false, start: false,
          retry: { ...seen.retry, shown: true, label: '重试', focused: true }, game: false,
        }, page.logs.join('\n'));
        assert.ok(seen.retry.w >= 48 && seen.retry.h >= 48, `the retry button is ${seen.retry.w} x ${seen.retry.h} CSS px`);
        // Told once: nothing later (a runtime abort, another file's error) writes over the line.
        await page.waitForTimeout(500);
        assert.equal((await told(page)).line, c.line);
      } finally {
        await context.close();
        served.close();
      }
    });
  }
});

// Hosts serve the wasm under other types, and some browsers have no streaming compilation or
// refuse it for an answer: the page compiles the bytes once they are in, and says why.
const plainHost = (req, res, file) => {
  const bytes = fs.readFileSync(file);
  res.writeHead(200, headers(bytes.length));
  res.end(bytes);
};
const compiling = [
  { name: 'a host serves the wasm as application/octet-stream', serve: plainHost, said: /served as application\/octet-stream/ },
  { name: 'the browser has no streaming compilation', init: () => { delete WebAssembly.compileStreaming; }, said: /no streaming compilation here/ },
  {
    name: 'the browser refuses to stream the wasm',
    init: () => { WebAssembly.compileStreaming = () => Promise.reject(new TypeError('Incorrect response MIME type')); },
    said: /streaming compilation refused farcorner\.wasm \(TypeError: Incorrect response MIME type\): compiling it whole/,
  },
];

describe('the wasm starts the game however it comes', { concurrency: 3 }, () => {
  for (const c of compiling) {
    test(c.name, async () => {
      const served = await faultyServer();
      const context = await env.browser.newContext(phone);
      try {
        if (c.serve) served.faults.set('farcorner.wasm', c.serve);
        if (c.init) await context.addInitScript(c.init);
        const page = await newPage(context);
        await page.goto(served.url);
        await playsANewGame(page);
        assert.ok(page.logs.some((l) => c.said.test(l)), `the console never said why:\n${page.logs.join('\n')}`);
      } finally {
        await context.close();
        served.close();
      }
    });
  }
});

// A copy of the staged page in a folder of its own, to take files away from and put back.
function pageCopy() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'fc-load-'));
  fs.cpSync(pageDir, dir, { recursive: true });
  return dir;
}

async function playsANewGame(page) {
  await ready(page);
  await tapStart(page);
  await newGameWithoutTutorial(page);
}

const retryBox = (page) => page.evaluate(() => {
  const b = document.getElementById('fc-retry').getBoundingClientRect();
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
});

test('with farcorner.data missing the page says so, and 重试 plays once the file is back; the offline copy then holds it', async () => {
  const dir = pageCopy();
  const served = await faultyServer(dir);
  const context = await env.browser.newContext(phone);
  try {
    const data = path.join(dir, 'farcorner.data');
    fs.renameSync(data, `${data}.away`);
    const page = await newPage(context);
    await failedLoad(page, served.url);
    assert.equal((await told(page)).line, '游戏数据下载失败（404）');
    await shoot(page, 'load-failed');

    fs.renameSync(`${data}.away`, data);
    const at = await retryBox(page);
    await tapAt(page, at.x, at.y);
    await playsANewGame(page);

    // The worker whose first install failed on the missing file installs whole now.
    const kept = await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      const hit = await caches.match(document.querySelector('script[data-file]').dataset.file.replace('farcorner.js', 'farcorner.data'));
      return hit ? (await hit.arrayBuffer()).byteLength : 0;
    });
    assert.equal(kept, sizeOf('farcorner.data', dir));
  } finally {
    await context.close();
    served.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a broken wasm the offline copy kept is not served again: 重试 by Enter fetches it anew and keeps the good one', async () => {
  const dir = pageCopy();
  const served = await faultyServer(dir);
  const context = await env.browser.newContext(phone);
  try {
    const wasm = path.join(dir, 'farcorner.wasm');
    const good = fs.readFileSync(wasm);
    fs.writeFileSync(wasm, garbage(good.length));
    const page = await newPage(context);
    await failedLoad(page, served.url);
    assert.equal((await told(page)).line, '游戏程序文件已损坏');
    // The worker installed with the broken file and now answers for the page.
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 15000 });
    const cachedHead = () => page.evaluate(async () => {
      const name = document.querySelector('script[data-file]')?.dataset.file.replace('farcorner.js', 'farcorner.wasm') ||
        `farcorner.wasm?v=${(await caches.keys())[0].slice('farcorner-'.length)}`;
      const hit = await caches.match(name);
      return hit ? Array.from(new Uint8Array(await hit.arrayBuffer()).subarray(0, 4)) : null;
    });
    assert.deepEqual(await cachedHead(), [0x5a, 0x5a, 0x5a, 0x5a]);

    fs.writeFileSync(wasm, good);
    await page.keyboard.press('Enter');
    await playsANewGame(page);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    assert.deepEqual(await cachedHead(), [0, 0x61, 0x73, 0x6d]);
  } finally {
    await context.close();
    served.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('after a stalled download 重试 by mouse loads the game once the line flows again', async () => {
  const served = await faultyServer();
  const context = await env.browser.newContext(phone);
  try {
    await context.addInitScript(stallQuickly);
    served.faults.set('farcorner.data', fault.part(0.3));
    const page = await newPage(context);
    await failedLoad(page, served.url);
    assert.equal((await told(page)).line, '网络超时，游戏未能载入');
    served.faults.clear();
    const at = await retryBox(page);
    await page.mouse.click(at.x, at.y);
    await playsANewGame(page);
  } finally {
    await context.close();
    served.close();
  }
});

test('the bar counts farcorner.js too, only grows, and is never full before the first frame', async () => {
  const served = await faultyServer();
  const context = await env.browser.newContext(phone);
  try {
    await context.addInitScript(() => {
      window.fcBar = [];
      document.addEventListener('DOMContentLoaded', () => {
        const fill = document.getElementById('fc-bar-fill');
        new MutationObserver(() => window.fcBar.push({ width: parseFloat(fill.style.width), game: Boolean(window.Module && Module.fcReady) }))
          .observe(fill, { attributes: true, attributeFilter: ['style'] });
      });
    });
    const page = await newPage(context);
    let release;
    const held = new Promise((r) => { release = r; });
    await page.route(/farcorner\.(wasm|data)/, async (route) => { await held; await route.continue(); });
    await page.goto(served.url);
    // Only farcorner.js has come: the bar shows its share of the whole.
    await page.waitForFunction(() => window.fcBar.length > 0 && window.fcBar.at(-1).width > 0, null, { timeout: 15000 });
    await page.waitForTimeout(300);
    const share = (await page.evaluate(() => window.fcBar.at(-1).width)) / 90;
    const js = sizeOf('farcorner.js'), all = js + sizeOf('farcorner.wasm') + sizeOf('farcorner.data');
    assert.ok(Math.abs(share - js / all) < 0.01, `with only farcorner.js in, the bar stands at ${share * 90}%`);
    await shoot(page, 'load-partway');

    release();
    await ready(page);
    const widths = await page.evaluate(() => window.fcBar.filter((b) => !b.game).map((b) => b.width));
    for (let i = 1; i < widths.length; i++) assert.ok(widths[i] >= widths[i - 1], `the bar went back: ${widths.join(' ')}`);
    assert.ok(Math.max(...widths) < 100, `the bar was full before the game showed: ${widths.join(' ')}`);
    assert.equal(await page.evaluate(() => document.getElementById('fc-loading').classList.contains('fc-hidden')), true);
  } finally {
    await context.close();
    served.close();
  }
});

test('the canvas and the start overlay are named, and a second tab says the game is open in another', async () => {
  const served = await faultyServer();
  const context = await env.browser.newContext(phone);
  try {
    const first = await open(context, served.url);
    assert.equal(await first.getByRole('application', { name: '远角' }).count(), 1);
    assert.equal(await first.getByRole('button', { name: '点击开始游戏' }).isVisible(), true);
    const second = await newPage(context);
    await second.goto(served.url);
    const status = second.getByRole('status');
    await status.waitFor();
    assert.equal(await status.textContent(), '游戏已在另一个标签页中打开');
    assert.equal(await status.isVisible(), true);
  } finally {
    await context.close();
    served.close();
  }
});

// Each overlay upright and on its side: everything it shows lies inside the screen, and the
// pictures go to build/web/screenshots/ for a look.
test('every overlay fits a phone upright and on its side', async () => {
  const served = await faultyServer();
  let context = await env.browser.newContext(phone);
  const outside = (page, overlay) => page.evaluate((id) => {
    const parts = [...document.querySelectorAll(`#${id} > :not(.fc-hidden)`)].filter((el) => getComputedStyle(el).display !== 'none');
    const off = parts.map((el) => [el.id || el.tagName, el.getBoundingClientRect()])
      .filter(([, b]) => b.left < 0 || b.top < 0 || b.right > innerWidth || b.bottom > innerHeight)
      .map(([n, b]) => `${n} at ${Math.round(b.left)},${Math.round(b.top)} ${Math.round(b.width)}x${Math.round(b.height)}`);
    return { parts: parts.length, off };
  }, overlay);
  async function look(page, state, overlay, expectParts) {
    for (const [way, size] of [['upright', upright], ['side', onItsSide]]) {
      await page.setViewportSize(size);
      await page.waitForTimeout(100);
      const seen = await outside(page, overlay);
      assert.equal(seen.parts, expectParts, `${state} ${way}: ${seen.parts} parts shown`);
      assert.deepEqual(seen.off, [], `${state} ${way}: out of the screen`);
      await shoot(page, `load-${state}-${way}`);
    }
  }
  try {
    const first = await open(context, served.url);
    await look(first, 'start', 'fc-start', 2);  // the play icon and 打开回放
    const second = await newPage(context);
    await second.goto(served.url);
    await second.waitForSelector('#fc-wait:not(.fc-hidden)');
    await look(second, 'wait', 'fc-wait', 2);
    await context.close();

    // Fresh phones for the rest, with nothing kept offline from the visit above.
    context = await env.browser.newContext(phone);
    const loading = await newPage(context);
    await loading.route(/farcorner\.data/, () => {});
    await loading.goto(served.url);
    await loading.waitForFunction(() => parseFloat(document.getElementById('fc-bar-fill').style.width) > 0);
    await look(loading, 'loading', 'fc-loading', 2);
    await context.close();

    context = await env.browser.newContext(phone);
    served.faults.set('farcorner.data', fault.status(404));
    const failed = await failedLoad(await newPage(context), served.url);
    await look(failed, 'failed', 'fc-loading', 3);
  } finally {
    await context.close();
    served.close();
  }
});
