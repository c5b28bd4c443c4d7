// The page draws again only where a frame changed: after every frame of a played game, the
// canvas holds exactly the pixels of the same frame drawn whole.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { open, phone, playerCell, settle, stats, tapAt, tapStart, tapText, usePage, waitText } from './support.mjs';

const env = usePage();

const checks = (page) => page.evaluate(() => Module.fcTest.frameChecks());

// One cell next to the player, the first of the four that is not a wall; true when it walked.
async function stepAside(page) {
  const from = await playerCell(page);
  for (const [dx, dy] of [[0, 1], [1, 0], [-1, 0], [0, -1]]) {
    const before = (await stats(page)).action;
    const at = await page.evaluate(([x, y]) => Module.fcTest.cellToCss(x, y), [from.x + dx, from.y + dy]);
    await tapAt(page, at.x, at.y);
    await settle(page, 400);
    if ((await stats(page)).action !== before) return true;
  }
  return false;
}

test('every frame of walks, a shown far walk, enemies\' turns, the menu and the map equals a whole redraw', async () => {
  const context = await env.browser.newContext(phone);
  const page = await open(context, `${env.served.url}?seed=4`);
  try {
    await page.evaluate(() => Module.fcTest.checkFrames(true));
    await tapStart(page);
    await tapText(page, '新游戏');
    await tapText(page, '否');
    await waitText(page, '行动力：100');
    await settle(page);
    const steps = [await stepAside(page), await stepAside(page)];
    assert.ok(steps.some(Boolean), 'the player never walked');
    // A far cell: a costly walk is shown first, with its price, and fades by itself.
    const from = await playerCell(page);
    const far = await page.evaluate(([x, y]) => Module.fcTest.cellToCss(x, y), [from.x > 0 ? -3 : 3, from.y > 0 ? -4 : 5]);
    await tapAt(page, far.x, far.y);
    await settle(page, 400);
    await tapText(page, '回合结束');
    await settle(page, 400);
    await tapText(page, '菜单');
    await waitText(page, '返回游戏');
    await settle(page);
    await tapText(page, '返回游戏');
    await settle(page);
    await tapText(page, '地图');
    await waitText(page, '关闭');
    await settle(page);
    await tapText(page, '关闭');
    await settle(page);
    const k = await checks(page);
    assert.deepEqual(k.mismatches, [], `frames that differ from a whole redraw (of ${k.frames}):\n${JSON.stringify(k.mismatches)}`);
    // Both kinds were held against a whole redraw: the walks drew in part, the panels whole.
    assert.ok(k.partial > 0 && k.partial < k.frames, `${k.partial} of ${k.frames} frames drawn in part`);
    console.log(`${k.frames} frames checked, ${k.partial} drawn in part`);
  } finally {
    await context.close();
  }
});
