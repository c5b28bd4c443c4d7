// The game screen in the page on a phone held both ways (scale 3, touch), measured as drawn:
// on its side the board fills the height, a cell is a fingertip (36 CSS px) and every button
// at least 44 CSS px tall; upright nothing is smaller than the reference canvas makes it; and a
// tap on a cell's drawn centre walks there.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  newGameWithoutTutorial, open, phone, playerCell, settle, shoot, stats, tapAt, tapStart, tapText, usePage, waitText,
} from './support.mjs';

const env = usePage();

// Upright, the canvas is 1080 x 2160 units fitted to the screen: a cell is 128 units, the
// shortest button 150.
const upright = (w, h) => Math.min(w / 1080, h / 2160);
const shapes = [
  { name: 'landscape', width: 844, height: 390, minCell: 36, minButton: 44 },
  { name: 'portrait', width: 390, height: 844, minCell: 128 * upright(390, 844), minButton: 150 * upright(390, 844) },
];

const box = (page, name) => page.evaluate((n) => Module.fcTest.locate(n), name);

for (const shape of shapes) {
  describe(`the game screen at ${shape.width} x ${shape.height}`, () => {
    let context, page;
    before(async () => {
      context = await env.browser.newContext({ ...phone, viewport: { width: shape.width, height: shape.height } });
      page = await open(context, `${env.served.url}?seed=4`);
      await tapStart(page);
      await newGameWithoutTutorial(page);
      await settle(page);
    });
    after(async () => context?.close());

    test('cells and buttons are finger-sized, and everything is on the screen', async () => {
      const player = await box(page, 'Player');
      const a = await page.evaluate(() => Module.fcTest.cellToCss(0, 0));
      const b = await page.evaluate(() => Module.fcTest.cellToCss(1, 1));
      // The player is drawn one cell large, on the cells' own pitch.
      assert.ok(Math.abs(player.w - (b.x - a.x)) < 1 && Math.abs(player.h - (a.y - b.y)) < 1,
        `player ${JSON.stringify(player)} vs cells ${JSON.stringify([a, b])}`);
      assert.ok(player.h >= shape.minCell - 0.5, `a cell is ${player.h} CSS px`);
      for (const name of ['MapButton', 'MenuButton', 'EndTurnButton']) {
        const r = await box(page, name);
        assert.ok(r.h >= shape.minButton - 0.5, `${name} is ${r.h} CSS px tall`);
        assert.ok(r.x >= 0 && r.y >= 0 && r.x + r.w <= shape.width + 0.5 && r.y + r.h <= shape.height + 0.5,
          `${name} ${JSON.stringify(r)} is cut off`);
      }
      await shoot(page, `layout-${shape.name}-game`);
    });

    test('the menu and the world map fit, with finger-sized buttons', async () => {
      await tapText(page, '菜单');
      await waitText(page, '返回游戏');
      await settle(page);
      await shoot(page, `layout-${shape.name}-menu`);
      for (const name of ['BackToGameButton', 'SaveGameButton', 'LoadGameButton', 'SettingButton',
        'ResetTutorialButton', 'BackToMainMenuButton']) {
        const r = await box(page, name);
        assert.ok(r.h >= shape.minButton - 0.5, `${name} is ${r.h} CSS px tall`);
        assert.ok(r.y >= 0 && r.y + r.h <= shape.height + 0.5, `${name} ${JSON.stringify(r)} is cut off`);
      }
      await tapText(page, '返回游戏');
      await settle(page);
      await tapText(page, '地图');
      await waitText(page, '关闭');
      await settle(page);
      await shoot(page, `layout-${shape.name}-map`);
      const close = await box(page, 'CloseMapButton');
      assert.ok(close.h >= shape.minButton - 0.5, `关闭 is ${close.h} CSS px tall`);
      const frame = await box(page, 'MapFrame');
      assert.ok(frame.y >= -0.5 && frame.y + frame.h <= shape.height + 0.5, `the map ${JSON.stringify(frame)} is cut off`);
      await tapText(page, '关闭');
      await settle(page);
    });

    test('a tap on the drawn centre of a cell next to the player walks there', async () => {
      const from = await playerCell(page);
      const before = await stats(page);
      let walked = null;
      for (const [dx, dy] of [[0, 1], [1, 0], [-1, 0], [0, -1]]) {
        const c = { x: from.x + dx, y: from.y + dy };
        if (c.x < -3 || c.x > 3 || c.y < -4 || c.y > 5) continue;
        const at = await page.evaluate(([x, y]) => Module.fcTest.cellToCss(x, y), [c.x, c.y]);
        await tapAt(page, at.x, at.y);
        await settle(page);
        if ((await stats(page)).action === before.action) continue;  // a wall there
        walked = { to: c, at: await playerCell(page), action: (await stats(page)).action };
        break;
      }
      assert.ok(walked, 'no cell next to the player took a tap');
      assert.deepEqual([walked.at.x, walked.at.y, walked.action], [walked.to.x, walked.to.y, before.action - 10]);
    });
  });
}
