// Replays in the page: a phone plays a bot game's replay from ?replay= to its end at 16x, and
// one picked with 打开回放; a replay the page or the game's reader will not take is said over the game, a share link
// carries a small replay and plays it, and 观看 on 记录 plays a run in the page and comes back
// there with the player's save folder as it was.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { after, before, describe, test } from 'node:test';
import { open, phone, ready, root, tapObject, tapStart, tapText, texts, usePage, waitText } from './support.mjs';

const native = process.env.FC_NATIVE || path.join(root, 'build/debug/farcorner');
const fixtures = new Map();
const env = usePage(fixtures);

// A short bot game (15 turns), recorded natively, and a finished run's entry of the record.
let work, replay, replayName, record;
before(() => {
  assert.ok(fs.existsSync(native), `${native} is missing: build the native game (or set FC_NATIVE)`);
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'fc-web-replay-'));
  const bot = (dir, ...args) => execFileSync(native, ['--headless', '--autoplay', '--games', '1', '--data-dir', dir, ...args]);
  bot(path.join(work, 'short'), '--seed', '3', '--max-turns', '15');
  replayName = fs.readdirSync(path.join(work, 'short/replays'))[0];
  replay = fs.readFileSync(path.join(work, 'short/replays', replayName));
  bot(path.join(work, 'ended'), '--seed', '23');
  record = JSON.parse(fs.readFileSync(path.join(work, 'ended/records.json'), 'utf8'));
  record.runs[0].replay = `replays/${replayName}`;
  fixtures.set('/fixtures/short.jsonl', replay);
  fixtures.set('/fixtures/garbage.jsonl', Buffer.from('not a replay\n'));
  fixtures.set('/fixtures/other-version.jsonl', Buffer.from(replay.toString().replace(/"version":"[^"]*"/, '"version":"0.0.0-other"')));
});
after(() => work && fs.rmSync(work, { recursive: true, force: true }));

const status = async (page) => (await texts(page)).map((t) => t.text).filter((t) => t.startsWith('回放'));

// The start overlay tapped away on a page that keeps drawing (a replay never comes to rest).
async function start(page) {
  await tapStart(page);
  await page.waitForSelector('#fc-start', { state: 'hidden' });
}

// Plays on at 16x to the end; the page's own status says it went as recorded.
async function watchToEnd(page) {
  await tapObject(page, 'ReplayControl3');
  await waitText(page, '回放结束', 20000);
  assert.deepEqual(await status(page), ['回放结束']);
}

// Every file under the save folder with its size: what IndexedDB gives back on the next visit.
const saveFolder = (page) => page.evaluate(() => {
  const out = {};
  const walk = (d) => FS.readdir(d).filter((n) => n !== '.' && n !== '..').forEach((n) => {
    const p = `${d}/${n}`, st = FS.stat(p);
    if (FS.isDir(st.mode)) walk(p);
    else out[p] = st.size;
  });
  walk('/save');
  return out;
});

describe('replays on a phone', () => {
  test('?replay= plays a bot game to its end at 16x, and 返回 leaves for the menu', async () => {
    const context = await env.browser.newContext(phone);
    try {
      const page = await open(context, `${env.served.url}?replay=fixtures/short.jsonl`);
      await start(page);
      assert.match((await status(page))[0], /^回放 第\d+回合$/);
      for (const caption of ['暂停', '1x', '4x', '16x', '下一回合', '返回']) await waitText(page, caption);
      await watchToEnd(page);
      await tapObject(page, 'ReplayControl5');
      await page.waitForURL((u) => !u.search && !u.hash);
      await ready(page);
      await waitText(page, '新游戏');
      // The replay's game saved as it went, in a folder of its own: none of it was kept.
      assert.deepEqual(Object.keys(await saveFolder(page)).filter((f) => !f.endsWith('/lock')), []);
    } finally {
      await context.close();
    }
  });

  test('打开回放 on the start overlay plays the file picked', async () => {
    const context = await env.browser.newContext(phone);
    try {
      const page = await open(context, env.served.url);
      await page.setInputFiles('#fc-pick-file', { name: 'mine.jsonl', mimeType: 'text/plain', buffer: replay });
      await page.waitForURL((u) => u.search === '?picked');
      await ready(page);
      await start(page);
      await waitText(page, '返回');
      assert.match((await status(page))[0], /^回放 第\d+回合$/);
    } finally {
      await context.close();
    }
  });

  test('a replay refused says why over the game, which starts as ever', async () => {
    const cases = [
      { query: '?replay=https://example.com/fixtures/short.jsonl', says: /^回放只能来自本站$/ },
      { query: '?replay=javascript:alert(1)', says: /^回放只能来自本站$/ },
      { query: '?replay=fixtures/missing.jsonl', says: /^回放下载失败（404）$/ },
      // Each its own address: a change of the fragment alone opens no page.
      { query: '?seed=1#replay=@@not-base64', says: /^回放链接已损坏$/ },
      { query: '?seed=2#replay=AAAA', says: /^回放链接已损坏$/ },
      // The game's reader, in the player's words.
      { query: '?replay=fixtures/garbage.jsonl', says: /^这不是本游戏的回放$/ },
      { query: '?replay=fixtures/other-version.jsonl', says: /^回放来自版本 0\.0\.0-other，本游戏为 \S+$/ },
    ];
    const context = await env.browser.newContext(phone);
    try {
      const page = await context.newPage();
      for (const c of cases) {
        await page.goto(`${env.served.url}${c.query}`);
        await ready(page);
        await page.waitForSelector('#fc-refused', { state: 'visible' });
        assert.match(await page.textContent('#fc-refused-why'), c.says, c.query);
        await page.tap('#fc-refused-go');
        await page.waitForSelector('#fc-refused', { state: 'hidden' });
        await waitText(page, '新游戏');
        assert.deepEqual(await status(page), [], c.query);
      }
    } finally {
      await context.close();
    }
  });

  test('a share link carries a small replay, which plays from it; a large one is a download', async () => {
    const context = await env.browser.newContext({ ...phone, acceptDownloads: true });
    try {
      const page = await open(context, env.served.url);
      const link = `${env.served.url}?seed=3`;
      const share = (bytes) => page.evaluate(([t, b]) => Module.fcShareLink(t, new Uint8Array(b), 'run-1.jsonl'),
        [`远角 种子3\n${link}`, [...bytes]]);
      const carried = await share(replay);
      const at = carried.indexOf('#replay=');
      assert.equal(carried.slice(0, at), `远角 种子3\n${link}`);
      assert.ok(carried.length - at < 8100, 'the link is longer than its bound');
      const packed = Buffer.from(carried.slice(at + '#replay='.length), 'base64url');
      assert.ok(zlib.inflateRawSync(packed).equals(replay), 'the link carries another replay');
      // Noise packs no smaller: over the bound, the link stays the world's and the file downloads.
      const noise = Buffer.alloc(12000);
      for (let i = 0, x = 2463534242; i < noise.length; i++) {
        x ^= x << 13; x ^= x >>> 17; x ^= x << 5;
        noise[i] = x & 255;
      }
      const [download, plain] = await Promise.all([page.waitForEvent('download'), share(noise)]);
      assert.equal(plain, `远角 种子3\n${link}`);
      assert.equal(download.suggestedFilename(), 'farcorner-run-1.jsonl');

      await page.goto(carried.split('\n')[1]);
      await ready(page);
      await start(page);
      await watchToEnd(page);
    } finally {
      await context.close();
    }
  });

  test('观看 on 记录 plays the run in the page and comes back to 记录, the save folder as it was', async () => {
    const context = await env.browser.newContext(phone);
    try {
      let page = await open(context, env.served.url);
      // A finished run of this visitor's, with its replay, kept in IndexedDB.
      await page.evaluate(([rec, name, bytes]) => new Promise((resolve, reject) => {
        FS.writeFile('/save/records.json', rec);
        try { FS.mkdir('/save/replays'); } catch (e) {}
        FS.writeFile(`/save/replays/${name}`, new Uint8Array(bytes));
        FS.syncfs(false, (err) => (err ? reject(err) : resolve()));
      }), [JSON.stringify(record), replayName, [...replay]]);
      await page.reload();
      await ready(page);
      await start(page);
      await tapText(page, '记录');
      const kept = await saveFolder(page);
      await tapText(page, '观看');
      await page.waitForURL((u) => u.searchParams.get('watch') === `replays/${replayName}`);
      await ready(page);
      await start(page);
      await watchToEnd(page);
      await tapObject(page, 'ReplayControl5');
      await page.waitForURL((u) => u.search === '?records');
      await ready(page);
      await waitText(page, '观看');
      assert.deepEqual(await saveFolder(page), kept);
    } finally {
      await context.close();
    }
  });
});
