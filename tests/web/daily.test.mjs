// The daily world in the page: a phone starts it from the menu and from the address, it is
// the same world as its seed's, and the page's world of a fixed day is the native one (the
// bot plays it to the same line, byte for byte).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { openStarted, phone, playerCell, root, settle, tapText, usePage, waitText } from './support.mjs';

// The day's seed as docs/daily.md works it out.
const day = '2026-12-26';
const daySeed = '11340558923278243618';
const native = process.env.FC_NATIVE || path.join(root, 'build/debug/farcorner');

const env = usePage();
const started = (context, query) => openStarted(context, `${env.served.url}${query}`);

describe('the daily world on a phone', () => {
  test('今日世界 on the menu starts a game', async () => {
    const context = await env.browser.newContext(phone);
    try {
      const page = await started(context, '');
      await tapText(page, '今日世界');
      await waitText(page, '行动力：100');
      // Straight in: no tutorial question, no overwrite question without a save.
      assert.equal((await playerCell(page)).d < 20, true);
    } finally {
      await context.close();
    }
  });

  test('?daily= opens the day\'s world, the world of its seed', async () => {
    const shots = [];
    for (const query of [`?daily=${day}`, `?seed=${daySeed}`]) {
      const context = await env.browser.newContext(phone);
      try {
        const page = await started(context, query);
        if (query.startsWith('?seed')) {
          await tapText(page, '新游戏');
          await tapText(page, '否');
        }
        await waitText(page, '行动力：100');
        await settle(page);
        shots.push({ cell: await playerCell(page), png: await page.locator('canvas').screenshot() });
      } finally {
        await context.close();
      }
    }
    assert.deepEqual(shots[0].cell, shots[1].cell);
    assert.ok(shots[0].png.equals(shots[1].png), 'the two first maps are drawn differently');
  });

  test('the bot plays the day\'s world in the page as natively', async () => {
    assert.ok(fs.existsSync(native), `${native} is missing: build the native game (or set FC_NATIVE)`);
    const want = execFileSync(native, ['--headless', '--autoplay', '--daily', day], { encoding: 'utf8' }).trim();
    const context = await env.browser.newContext(phone);
    try {
      const page = await context.newPage();
      const line = new Promise((resolve) => page.on('console', (m) => {
        if (m.text().startsWith('{"seed"')) resolve(m.text().trim());
      }));
      await page.goto(`${env.served.url}?daily=${day}&autoplay&games=1`);
      assert.equal(await line, want);
    } finally {
      await context.close();
    }
  });
});
