// One round of the page in a browser engine other than Chromium, through whatever drives it:
// load, the start overlay, a new game, a walk, an end of turn, the world map, a save, and a
// reload that continues the saved game. A driver gives
//   goto(url), reload(), evaluate(fn, arg) (fn synchronous, its result plain data),
//   tap(x, y) in CSS pixels of the page (by touch where the engine has touch events),
//   errors() the console errors seen so far.
// Each step throws with what it saw when it fails; the result holds the first-frame time and
// the page's sound state.
import assert from 'node:assert/strict';
import { playerCellInPage } from '../support.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(driver, what, fn, arg, timeout = 20000) {
  const start = Date.now();
  for (;;) {
    const got = await driver.evaluate(fn, arg).catch(() => null);
    if (got) return got;
    if (Date.now() - start > timeout) throw new Error(`${what}: not within ${timeout} ms`);
    await sleep(100);
  }
}

const readyFn = () => Boolean(window.Module && Module.fcReady === true && Module.fcTest);
const textBox = (s) => Module.fcTest.texts().find((t) => t.text === s) || null;
const framesFn = () => Module.fcTest.frames();
const statsFn = () => {
  const all = Module.fcTest.texts();
  const read = (p) => { const t = all.find((x) => x.text.startsWith(p)); return t ? Number(t.text.slice(p.length)) : NaN; };
  return { hp: read('血量：'), food: read('饱食度：'), action: read('行动力：') };
};

async function settle(driver, quiet = 700, timeout = 20000) {
  const start = Date.now();
  let last = await driver.evaluate(framesFn), since = Date.now();
  while (Date.now() - since < quiet) {
    if (Date.now() - start > timeout) throw new Error('the page never stopped drawing');
    await sleep(100);
    const now = await driver.evaluate(framesFn);
    if (now !== last) { last = now; since = Date.now(); }
  }
}

async function tapText(driver, text) {
  await until(driver, `"${text}" drawn`, textBox, text);
  await settle(driver, 300);
  const b = await driver.evaluate(textBox, text);
  await driver.tap(b.x + b.w / 2, b.y + b.h / 2);
}

// A walk to a neighbouring cell the player can enter: the action it costs shows.
async function walk(driver) {
  const from = await driver.evaluate(playerCellInPage);
  const before = await driver.evaluate(statsFn);
  for (const [dx, dy] of [[0, 1], [0, -1], [1, 0], [-1, 0], [0, 2], [0, -2], [2, 0], [-2, 0]]) {
    const x = from.x + dx, y = from.y + dy;
    if (x < -2 || x > 2 || y < -3 || y > 4) continue;  // not the edges: an arrow asks about travel
    const at = await driver.evaluate(([cx, cy]) => Module.fcTest.cellToCss(cx, cy), [x, y]);
    await driver.tap(at.x, at.y);
    await settle(driver);
    const now = await driver.evaluate(statsFn);
    if (now.action < before.action) return now;
  }
  throw new Error(`no walk from ${from.x},${from.y} cost any action`);
}

export async function playRound(driver, url) {
  const t0 = Date.now();
  await driver.goto(`${url}?seed=4`);
  await until(driver, 'the first frame', readyFn, undefined, 60000);
  const firstFrameMs = await driver.evaluate(() => Math.round(window.fcFirstFrameMs));
  const wallMs = Date.now() - t0;
  assert.equal(await driver.evaluate(() => !document.getElementById('fc-start').classList.contains('fc-hidden')), true,
    'the start overlay is not shown');
  await until(driver, '"新游戏" drawn', textBox, '新游戏');
  await driver.tap(195, 422);
  await until(driver, 'the start overlay gone', () => document.getElementById('fc-start').classList.contains('fc-hidden'));
  await sleep(350);  // a press sooner is the start's double tap

  await tapText(driver, '新游戏');
  await until(driver, 'the tutorial question', textBox, '是否进行新手教程？');
  await tapText(driver, '否');
  await until(driver, 'a new game', textBox, '行动力：100');
  await settle(driver);
  assert.deepEqual(await driver.evaluate(statsFn), { hp: 100, food: 100, action: 100 });

  // Heard, or said to be unheard: never silence without a word.
  const sound = await until(driver, 'the music heard or said to be unavailable', () => {
    const a = Module.fcTest.audio();
    return (a.state === 'running' && a.music) || !a.playable ? a : null;
  }, undefined, 8000);

  const walked = await walk(driver);

  await tapText(driver, '回合结束');
  await settle(driver);
  const turned = await driver.evaluate(statsFn);
  assert.equal(turned.food, walked.food - 5, 'the end of turn took no food');

  await tapText(driver, '地图');
  await until(driver, 'the world map', textBox, '关闭');
  await tapText(driver, '关闭');
  await settle(driver);

  await tapText(driver, '菜单');
  await tapText(driver, '保存游戏');
  await until(driver, 'the save kept', textBox, '保存成功');

  await driver.reload();
  await until(driver, 'the first frame after the reload', readyFn, undefined, 60000);
  await until(driver, '"继续游戏" drawn', textBox, '继续游戏');
  await driver.tap(195, 422);
  await until(driver, 'the start overlay gone', () => document.getElementById('fc-start').classList.contains('fc-hidden'));
  await sleep(350);  // a press sooner is the start's double tap
  await tapText(driver, '继续游戏');
  await until(driver, 'the saved game', textBox, `行动力：${turned.action}`);
  await settle(driver);
  assert.deepEqual(await driver.evaluate(statsFn), turned, 'the continued game is not the saved one');
  assert.deepEqual(await driver.errors(), [], 'console errors');
  return { firstFrameMs, wallMs, sound };
}
