// A costly tap on a phone: the walk is only shown, with what it costs and leaves; the shown
// walk goes away by itself in a page that sleeps, and the same tap again walks it.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  newGameWithoutTutorial, open, phone, playerCell, settle, shoot, stats, tapAt, tapStart, texts, usePage,
} from './support.mjs';

const env = usePage();

const costLabel = /^-(\d+) → (\d+)$/;
const shownCost = async (page) => (await texts(page)).map((t) => t.text).find((s) => costLabel.test(s)) || null;

// Board cells far from the player first, not the edges' middle cells (an arrow there asks
// about travel).
async function farCells(page) {
  const from = await playerCell(page);
  const cells = [];
  for (let x = -3; x <= 3; x++) for (let y = -4; y <= 5; y++) {
    if ((x === 0 && (y === -4 || y === 5)) || ((y === 0 || y === 1) && Math.abs(x) === 3)) continue;
    const d = Math.abs(x - from.x) + Math.abs(y - from.y);
    if (d >= 4) cells.push({ x, y, d });
  }
  return cells.sort((a, b) => b.d - a.d);
}

async function tapCell(page, c) {
  const at = await page.evaluate(([x, y]) => Module.fcTest.cellToCss(x, y), [c.x, c.y]);
  await tapAt(page, at.x, at.y);
}

describe('a preview on a phone', () => {
  let context, page;
  before(async () => {
    context = await env.browser.newContext(phone);
    page = await open(context, `${env.served.url}?seed=4`);
    await tapStart(page);
    await newGameWithoutTutorial(page);
    await settle(page);
  });
  after(async () => context?.close());

  test('shows the walk first, fades by itself, and the same tap twice walks it', async () => {
    // Far taps spend the action until one walk is more than what is left.
    let previewed = null;
    const log = [];
    for (let round = 0; round < 6 && !previewed; round++) {
      const before = await stats(page);
      let acted = false;
      for (const c of await farCells(page)) {
        await tapCell(page, c);
        await settle(page);
        const now = await stats(page);
        const label = await shownCost(page);
        if (label) {
          assert.equal(now.action, before.action, 'a preview spends nothing');
          previewed = { cell: c, label };
          acted = true;
          break;
        }
        if (now.action !== before.action) {
          log.push(`walked towards ${c.x},${c.y}: action ${before.action} -> ${now.action}`);
          acted = true;
          break;
        }
      }
      if (!acted) break;
    }
    assert.ok(previewed, `no tap was shown before its walk:\n${log.join('\n')}`);

    // Left alone, the page sleeps; the preview's time-out still wakes it and takes it away.
    await page.waitForTimeout(3500);
    await settle(page);
    assert.equal(await shownCost(page), null, 'the preview outlived its time');
    const action = (await stats(page)).action;

    await tapCell(page, previewed.cell);
    await settle(page, 300);
    const label = await shownCost(page);
    assert.ok(label, 'the tap after the time-out is shown again, not walked');
    await shoot(page, 'preview');
    const [, spent, left] = label.match(costLabel).map(Number);
    assert.equal(spent, action - left);
    await tapCell(page, previewed.cell);
    await settle(page);
    assert.equal((await stats(page)).action, left, 'the walk left what the preview said');
    assert.equal(await shownCost(page), null);
  });
});
