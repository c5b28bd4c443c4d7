// The web page in Debian's Chromium as a phone (390 x 844 CSS pixels, scale 3, touch): it
// loads, starts on one tap, plays by touch, keeps its save over a reload, one tab at a time,
// draws nothing while nothing moves, and loads again offline.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { createServer, listen } from '../../web/serve.mjs';
import {
  findText, frames, open, pageDir, phone, playerCell, ready, root, settle, shoot, stats, tapAt, tapStart, tapText, texts, usePage, waitText,
} from './support.mjs';

const env = usePage();

// A fixed world, so the walk below meets the same map every run.
const seed = 4;
const startOverlayShown = (page) => page.evaluate(() => !document.getElementById('fc-start').classList.contains('fc-hidden'));

// Records what reaches the window after the game's own listeners: a tap the game handled has
// its default cancelled, and no emulated mouse events or click follow it.
async function watchEvents(page) {
  await page.evaluate(() => {
    window.fcSeen = [];
    for (const t of ['touchstart', 'touchend', 'mousedown', 'mouseup', 'click'])
      window.addEventListener(t, (e) => window.fcSeen.push({ type: t, handled: e.defaultPrevented }));
  });
}
async function seenSinceLast(page) {
  return page.evaluate(() => window.fcSeen.splice(0));
}
function assertOneTouch(seen, what) {
  const kinds = seen.map((e) => e.type);
  assert.deepEqual(kinds.filter((k) => k.startsWith('mouse') || k === 'click'), [],
    `${what}: a touch also arrived as mouse events: ${JSON.stringify(seen)}`);
  assert.ok(seen.some((e) => e.type === 'touchend'), `${what}: no touchend seen`);
  assert.ok(seen.filter((e) => e.type.startsWith('touch')).every((e) => e.handled),
    `${what}: a touch the game took was not marked handled: ${JSON.stringify(seen)}`);
}

// Taps cells three steps from the player until one walk costs exactly 30 action: a tap that
// went nowhere costs nothing and the next cell is tried; a walk that went round a wall starts
// the search again where it ended. Returns the cell walked to, or null when the map ran out of
// action or of cells; `log` gathers what each walk did.
async function walkThree(page, log) {
  for (let walks = 0; walks < 3; walks++) {
    const from = await playerCell(page);
    const before = await stats(page);
    if (before.action < 30) return null;
    const candidates = [[0, 3], [0, -3], [3, 0], [-3, 0], [1, 2], [2, 1], [-1, 2], [-2, 1], [1, -2], [-1, -2],
      [2, -1], [-2, -1]]
      .map(([dx, dy]) => ({ x: from.x + dx, y: from.y + dy }))
      // Not the edges' middle cells: an arrow there would ask about travel.
      .filter((c) => c.x >= -3 && c.x <= 3 && c.y >= -4 && c.y <= 5 && !(c.x === 0 && (c.y === -4 || c.y === 5)) &&
        !((c.y === 0 || c.y === 1) && Math.abs(c.x) === 3));
    let moved = false;
    for (const c of candidates) {
      const at = await page.evaluate(([x, y]) => Module.fcTest.cellToCss(x, y), [c.x, c.y]);
      await seenSinceLast(page);
      await tapAt(page, at.x, at.y);
      await settle(page);
      const now = await stats(page);
      if (now.action === before.action) continue; // nowhere to go there
      assertOneTouch(await seenSinceLast(page), 'walk');
      const to = await playerCell(page);
      log.push(`${from.x},${from.y} -> ${c.x},${c.y}: at ${to.x},${to.y}, action ${before.action} -> ${now.action}`);
      if (now.action === before.action - 30 && to.x === c.x && to.y === c.y) return c;
      moved = true;
      break;
    }
    if (!moved) return null;
  }
  return null;
}

describe('the page on a phone', () => {
  let context, page;
  before(async () => {
    context = await env.browser.newContext(phone);
    page = await open(context, `${env.served.url}?seed=${seed}`);
  });
  after(async () => context?.close());

  test('loads to the menu under the play icon; the tap that starts is swallowed', async () => {
    assert.equal(await page.evaluate(() => document.getElementById('fc-loading').classList.contains('fc-hidden')), true);
    assert.equal(await startOverlayShown(page), true);
    await waitText(page, '新游戏');
    // Tapped right over the new-game button: the tap starts the page and does nothing else.
    const button = await page.evaluate(() => Module.fcTest.locate('NewGameButton'));
    await page.evaluate(() => {
      const unlock = Module.fcUnlockAudio;
      window.fcUnlocks = 0;
      Module.fcUnlockAudio = function () { window.fcUnlocks++; return unlock.apply(this, arguments); };
    });
    await tapAt(page, button.x + button.w / 2, button.y + button.h / 2);
    assert.equal(await startOverlayShown(page), false);
    // The tap unlocked the sound, inside its own handler, as a phone asks.
    assert.equal(await page.evaluate(() => window.fcUnlocks), 1);
    await page.waitForFunction(() => Module.fcTest.audio().state === 'running', null, { timeout: 5000 });
    await settle(page);
    assert.equal(await findText(page, '是否进行新手教程？'), null);
  });

  test('without a save, continuing does nothing', async () => {
    await watchEvents(page);
    await tapText(page, '继续游戏');
    await settle(page);
    assertOneTouch(await seenSinceLast(page), 'continue');
    assert.ok(await findText(page, '新游戏'));
    assert.ok(Number.isNaN((await stats(page)).action), 'the game started without a save');
    await shoot(page, 'menu');
  });

  test('a tap starts a new game', async () => {
    await tapText(page, '新游戏');
    await waitText(page, '是否进行新手教程？');
    assertOneTouch(await seenSinceLast(page), 'new game');
    await tapText(page, '否');
    await waitText(page, '行动力：100');
    await settle(page);
    assert.deepEqual(await stats(page), { hp: 100, food: 100, action: 100 });
    await shoot(page, 'game');
  });

  test('the still game screen draws no frame', async () => {
    await settle(page);
    const first = await frames(page);
    await page.waitForTimeout(3000);
    assert.equal(await frames(page) - first, 0);
  });

  test('a tap walks the player three cells for 30 action', async () => {
    // Where walls leave no clean three-cell walk, a new game in the next world brings a new map.
    let walked = null;
    const log = [];
    for (let game = 0; game < 6 && !walked; game++) {
      if (game > 0) {
        await page.goto(`${env.served.url}?seed=${seed + game}`);
        await ready(page);
        await tapStart(page);
        await tapText(page, '新游戏');
        await waitText(page, '行动力：100');
        await settle(page);
        await watchEvents(page);
        log.push('new game');
      }
      walked = await walkThree(page, log);
    }
    assert.ok(walked, `no map in six gave a three-cell walk for 30 action:\n${log.join('\n')}`);
  });

  test('one tap on end turn is one turn', async () => {
    const before = await stats(page);
    await seenSinceLast(page);
    await tapText(page, '回合结束');
    await settle(page);
    assertOneTouch(await seenSinceLast(page), 'end turn');
    const now = await stats(page);
    assert.equal(now.food, before.food - 5);
    assert.equal(now.action, Math.min(100, before.action + 50));
  });

  test('the world map opens and closes', async () => {
    await tapText(page, '地图');
    await waitText(page, '关闭');
    await settle(page);
    await shoot(page, 'map');
    await tapText(page, '关闭');
    await settle(page);
    assert.equal(await findText(page, '关闭'), null);
  });

  test('a saved game is offered after a reload and continues with its stats', async () => {
    await tapText(page, '菜单');
    await tapText(page, '保存游戏');
    await waitText(page, '保存成功');
    await settle(page);
    const saved = await stats(page);
    assert.equal(saved.food, 95);

    await page.reload();
    await ready(page);
    assert.equal(await startOverlayShown(page), true);
    await tapStart(page);
    await waitText(page, '继续游戏');
    await tapText(page, '继续游戏');
    await waitText(page, `行动力：${saved.action}`);
    await settle(page);
    assert.deepEqual(await stats(page), saved);
  });
});

// The second press of a double tap on the play icon, or on 进入游戏 after a refused replay, is the
// start's too: it must not press the 新游戏 under it. A press after the game's one-intent time does.
for (const how of ['touch', 'mouse']) {
  for (const over of ['the play icon', '进入游戏']) {
    test(`a double ${how === 'touch' ? 'tap' : 'click'} on ${over} starts the game and presses nothing under it`, async () => {
      const context = await env.browser.newContext(phone);
      try {
        const page = await context.newPage();
        await page.goto(`${env.served.url}${over === '进入游戏' ? '?replay=fixtures/missing.jsonl' : ''}`);
        await ready(page);
        await waitText(page, '新游戏');
        const button = await page.evaluate(() => Module.fcTest.locate('NewGameButton'));
        let x = button.x + button.w / 2, y = button.y + button.h / 2;
        if (over === '进入游戏') {
          await page.waitForSelector('#fc-refused', { state: 'visible' });
          const go = await page.locator('#fc-refused-go').boundingBox();
          x = go.x + go.width / 2;
          y = go.y + go.height / 2;
          // Else the second press would prove nothing.
          assert.ok(Math.abs(y - (button.y + button.h / 2)) < button.h / 2, '进入游戏 is not over 新游戏');
        }
        if (how === 'touch') {
          await tapAt(page, x, y);
          await page.waitForTimeout(80);
          await tapAt(page, x, y);
        } else {
          await page.mouse.dblclick(x, y);
        }
        await settle(page);
        assert.equal(await startOverlayShown(page), false);
        assert.equal(await findText(page, '是否进行新手教程？'), null);
        await tapText(page, '新游戏');
        await waitText(page, '是否进行新手教程？');
      } finally {
        await context.close();
      }
    });
  }
}

test('the bar fills while the wasm and the assets come, and gives way to the game', async () => {
  const context = await env.browser.newContext(phone);
  try {
    const page = await context.newPage();
    let release;
    const held = new Promise((r) => { release = r; });
    await page.route(/farcorner\.data/, async (route) => { await held; await route.continue(); });
    await page.goto(env.served.url);
    const width = () => page.evaluate(() => parseFloat(document.getElementById('fc-bar-fill').style.width) || 0);
    await page.waitForFunction(() => parseFloat(document.getElementById('fc-bar-fill').style.width) > 0);
    const partway = await width();
    assert.ok(partway > 0 && partway < 100, `the bar stands at ${partway}% with the assets held back`);
    release();
    await ready(page);
    assert.equal(await page.evaluate(() => document.getElementById('fc-loading').classList.contains('fc-hidden')), true);
  } finally {
    await context.close();
  }
});

test('a second tab waits, locked, and starts when the first one closes', async () => {
  const context = await env.browser.newContext(phone);
  try {
    const first = await open(context, env.served.url);
    const second = await context.newPage();
    await second.goto(env.served.url);
    await second.waitForSelector('#fc-wait:not(.fc-hidden)');
    await second.waitForTimeout(500);
    assert.equal(await second.evaluate(() => Boolean(window.Module && Module.fcTest)), false,
      'the second tab loaded the game while the first one held the save');
    await first.close();
    await ready(second);
    assert.equal(await second.evaluate(() => document.getElementById('fc-wait').classList.contains('fc-hidden')), true);
  } finally {
    await context.close();
  }
});

// Over plain http to another host there are no Web Locks: the page keeps tabs apart by a lease.
// This serves the page on the machine's first non-loopback address, for a context opened there.
async function onLan(t, body) {
  const lan = Object.values(os.networkInterfaces()).flat().find((a) => a && a.family === 'IPv4' && !a.internal);
  if (!lan) { t.skip('no non-loopback address to serve on'); return; }
  const server = createServer(pageDir);
  const context = await env.browser.newContext(phone);
  try {
    await body(context, `http://${lan.address}:${await listen(server, lan.address, 0)}/`);
  } finally {
    await context.close();
    server.close();
  }
}

test('without Web Locks (plain http to a LAN address) a second tab still waits for the first', async (t) => {
  await onLan(t, async (context, url) => {
    const first = await open(context, url);
    assert.deepEqual(await first.evaluate(() => [window.isSecureContext, typeof navigator.locks]), [false, 'undefined']);
    const second = await context.newPage();
    await second.goto(url);
    await second.waitForSelector('#fc-wait:not(.fc-hidden)');
    assert.equal(await second.evaluate(() => document.getElementById('fc-loading').classList.contains('fc-hidden')), true);
    // Longer than a lease lasts unrenewed: the first tab's heartbeat keeps it.
    await second.waitForTimeout(4000);
    assert.equal(await second.evaluate(() => Boolean(window.Module && Module.fcTest)), false,
      'the second tab loaded the game while the first one held the save');
    await first.close();
    const closed = Date.now();
    await second.waitForSelector('#fc-wait.fc-hidden', { state: 'attached' });
    // Told when the first one left, not on the lease running out.
    const took = Date.now() - closed;
    assert.ok(took < 3000, `the second tab took ${took} ms to take the save over`);
    await ready(second);
    assert.equal(await second.evaluate(() => document.getElementById('fc-wait').classList.contains('fc-hidden')), true);
  });
});

// A phone freezes or slows a background tab: its lease runs out and another tab may take the
// save and play on. Woken, the old tab must not carry on over the newer save. The debugger's
// pause stands in for the freeze: no timer, no message runs in the tab meanwhile.
test('without Web Locks a tab stopped past its lease wakes to wait, and the other keeps the save', async (t) => {
  await onLan(t, async (context, url) => {
    const first = await open(context, url);
    const cdp = await context.newCDPSession(first);
    await cdp.send('Debugger.enable');
    await cdp.send('Debugger.pause');
    const second = await context.newPage();
    await second.goto(url);
    await ready(second);  // once the stopped tab's lease ran out, unanswered
    await cdp.send('Debugger.resume');
    await first.waitForSelector('#fc-wait:not(.fc-hidden)');
    assert.equal(await first.evaluate(() => Boolean(window.Module && Module.fcTest)), false,
      'the woken tab went on with its game');
    await first.waitForTimeout(1500);
    assert.equal(await second.evaluate(() => Boolean(window.Module && Module.fcTest)), true);
    assert.equal(await first.evaluate(() => document.getElementById('fc-wait').classList.contains('fc-hidden')), false);
  });
});

// A phone runs no timer in a frozen tab, and each engine says in its own way that the tab is
// back (Chromium resume, Gecko and WebKit pageshow and visibilitychange): on any of them the
// tab looks at its lease at once, not at its next beat, and finds it taken.
for (const [how, on] of [['pageshow', 'window'], ['visibilitychange', 'document'], ['resume', 'document']]) {
  test(`without Web Locks a tab told ${how} looks at its lease at once`, async (t) => {
    await onLan(t, async (context, url) => {
      const page = await open(context, url);
      const readDuring = await page.evaluate(([type, target]) => {
        const key = 'farcorner-save-lease', get = Storage.prototype.getItem;
        let reads = 0;
        Storage.prototype.getItem = function (k) { if (k === key) reads++; return get.call(this, k); };
        localStorage.setItem(key, JSON.stringify({ id: 'another tab', until: Date.now() + 3000 }));
        (target === 'window' ? window : document).dispatchEvent(new Event(type));
        Storage.prototype.getItem = get;
        return reads;
      }, [how, on]);
      assert.ok(readDuring > 0, `${how} did not make the tab look at its lease`);
      await page.waitForSelector('#fc-wait:not(.fc-hidden)', { timeout: 5000 });
    });
  });
}

// A lease whose end lies far ahead was written under a clock that has since gone back: nobody
// renews it, and it must not keep the game shut for good.
test('without Web Locks a lease left far in the future by a lost tab does not lock the game out', async (t) => {
  await onLan(t, async (context, url) => {
    const page = await context.newPage();
    await page.goto(url);
    await page.evaluate(() => localStorage.setItem('farcorner-save-lease',
      JSON.stringify({ id: 'gone', until: Date.now() + 3600e3 })));
    await page.reload();
    await ready(page);
  });
});

test('once loaded, the page starts again offline', async () => {
  const context = await env.browser.newContext(phone);
  try {
    const page = await open(context, env.served.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await context.setOffline(true);
    await page.reload();
    await ready(page);
    await tapStart(page);
    await waitText(page, '新游戏');
    assert.ok((await texts(page)).length > 0);
  } finally {
    await context.close();
  }
});

test('a new build replaces the cached one', async () => {
  // A copy of the page, put together again after its script changed: a new hash, a new cache.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'fc-page-'));
  const context = await env.browser.newContext(phone);
  const server = createServer(dir);
  try {
    for (const f of ['farcorner.js', 'farcorner.wasm', 'farcorner.data']) fs.copyFileSync(path.join(pageDir, f), path.join(dir, f));
    const stage = () => execFileSync('node', [path.join(root, 'web/stage.mjs'), dir], { encoding: 'utf8' }).trim().split(' ')[2];
    const first = stage();
    const url = `http://localhost:${await listen(server, '127.0.0.1', 0)}/`;
    const page = await open(context, url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const caches = () => page.evaluate(() => caches.keys());
    assert.deepEqual(await caches(), [`farcorner-${first}`]);

    fs.appendFileSync(path.join(dir, 'farcorner.js'), '\n// rebuilt\n');
    const second = stage();
    assert.notEqual(second, first);
    await page.reload();
    await ready(page);
    assert.equal(await page.evaluate(() => document.querySelector('script[data-file^="farcorner.js"]').dataset.file.split('v=')[1]), second);
    await page.waitForFunction((name) => caches.keys().then((k) => k.length === 1 && k[0] === name), `farcorner-${second}`);
  } finally {
    await context.close();
    server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

