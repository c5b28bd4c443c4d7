// The page's save in Debian's Chromium as a phone: "保存成功" is drawn only once IndexedDB holds
// the save (a reload in the very frame of the tip keeps it, on a slow phone too), and storage
// that refuses (blocked from the start, or full) shows the refusal, never the tip.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  newGameWithoutTutorial, open, phone, ready, settle, stats, tapObject, tapStart, tapText, usePage, waitText,
} from './support.mjs';

const env = usePage();

const seed = 4;

// 保存游戏 in the open menu: the refusal on the button and its tip, never "保存成功", the
// menu still open and the game in hand as it was.
async function saveIsRefused(page, inHand) {
  await tapText(page, '保存游戏');
  await waitText(page, '浏览器无法保存');
  assert.ok(await page.evaluate(() => Module.fcTest.locate('RefusedMark')), 'no refusal on the save button');
  await settle(page);
  assert.equal(await page.evaluate(() => window.fcTipSeen), false, '"保存成功" was drawn');
  assert.ok(await page.evaluate(() => Module.fcTest.locate('SaveGameButton')), 'the menu closed');
  assert.deepEqual(await stats(page), inHand, 'the game in hand changed');
}

// Past the play icon, a new game without the tutorial, one turn ended (so the saved game is not
// the one a new game starts with).
async function startGame(page) {
  await tapStart(page);
  await newGameWithoutTutorial(page);
  await settle(page, 300);
  await tapObject(page, 'EndTurnButton');
  await waitText(page, '饱食度：95');
  await settle(page);
}

// From the next frame on, notes whether "保存成功" was ever drawn; with `reload`, reloads the
// page inside the very frame that first draws it.
async function watchTip(page, { reload = false } = {}) {
  await page.evaluate((reloadOnTip) => {
    window.fcTipSeen = false;
    const frame = Module._fc_web_frame;
    Module._fc_web_frame = function () {
      frame.apply(this, arguments);
      if (window.fcTipSeen || !Module.fcTest.texts().some((t) => t.text === '保存成功')) return;
      window.fcTipSeen = true;
      if (reloadOnTip) location.reload();
    };
  }, reload);
}

async function menuDoesNotContinue(page) {
  await tapText(page, '继续游戏');
  await settle(page);
  assert.ok(Number.isNaN((await stats(page)).action), 'continue started a game');
}

describe('a save the tip announces is there after a reload at once', () => {
  for (const throttle of [1, 4]) {
    test(throttle === 1 ? 'at full speed' : `with the CPU slowed ${throttle}x`, async () => {
      const context = await env.browser.newContext(phone);
      try {
        const page = await open(context, `${env.served.url}?seed=${seed}`);
        const cdp = await context.newCDPSession(page);
        await startGame(page);
        const saved = await stats(page);
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
        await tapText(page, '菜单');
        await watchTip(page, { reload: true });
        const reloaded = page.waitForEvent('load', { timeout: 30000 });
        await tapText(page, '保存游戏');
        await reloaded;
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
        await ready(page);
        await tapStart(page);
        await tapText(page, '继续游戏');
        await waitText(page, `饱食度：${saved.food}`);
        await settle(page);
        assert.deepEqual(await stats(page), saved);
      } finally {
        await context.close();
      }
    });
  }
});

describe('storage that refuses never shows the tip', () => {
  // A private mode or a blocked IndexedDB: opening the save folder's database fails.
  const blockedOpen = {
    'throws': () => {
      IDBFactory.prototype.open = function () { throw new DOMException('storage blocked', 'SecurityError'); };
    },
    'fails with an error event': () => {
      IDBFactory.prototype.open = function () {
        const request = { error: new DOMException('storage blocked', 'InvalidStateError') };
        setTimeout(() => request.onerror && request.onerror({ target: request, preventDefault() {} }));
        return request;
      };
    },
  };
  for (const [how, script] of Object.entries(blockedOpen)) {
    test(`an IndexedDB open that ${how}: the menu says so, and saving refuses`, async () => {
      const context = await env.browser.newContext(phone);
      try {
        await context.addInitScript(script);
        const page = await open(context, `${env.served.url}?seed=${seed}`);
        await waitText(page, '浏览器不允许保存，本次进度不会保留');
        await menuDoesNotContinue(page);
        await startGame(page);
        const inHand = await stats(page);
        await tapText(page, '菜单');
        await watchTip(page);
        await saveIsRefused(page, inHand);
      } finally {
        await context.close();
      }
    });
  }

  test('a full storage (a put throws QuotaExceededError): the refusal, and no save after a reload', async () => {
    const context = await env.browser.newContext(phone);
    try {
      await context.addInitScript(() => {
        IDBObjectStore.prototype.put = function () { throw new DOMException('full', 'QuotaExceededError'); };
      });
      const page = await open(context, `${env.served.url}?seed=${seed}`);
      await startGame(page);
      const inHand = await stats(page);
      await tapText(page, '菜单');
      await watchTip(page);
      await saveIsRefused(page, inHand);

      // Nothing was kept, and the menu does not offer what is not there.
      await page.reload();
      await ready(page);
      await tapStart(page);
      await menuDoesNotContinue(page);
    } finally {
      await context.close();
    }
  });
});
