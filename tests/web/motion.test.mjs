// The page's prefers-reduced-motion reaches the game: at the start, and when the system changes
// it while the game runs.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { open, phone, usePage } from './support.mjs';

const env = usePage();

const reduced = (page) => page.evaluate(() => Module.fcTest.reducedMotion());

test('a page that asks for less motion starts with it and follows a change either way', async () => {
  const context = await env.browser.newContext({ ...phone, reducedMotion: 'reduce' });
  try {
    const page = await open(context, `${env.served.url}?seed=4`);
    assert.equal(await reduced(page), true, 'the wish at the start did not reach the game');
    await page.emulateMedia({ reducedMotion: 'no-preference' });
    await page.waitForFunction(() => !Module.fcTest.reducedMotion(), null, { timeout: 5000 });
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await page.waitForFunction(() => Module.fcTest.reducedMotion(), null, { timeout: 5000 });
  } finally {
    await context.close();
  }
});

test('a page with no preference plays with motion', async () => {
  const context = await env.browser.newContext({ ...phone, reducedMotion: 'no-preference' });
  try {
    const page = await open(context, `${env.served.url}?seed=4`);
    assert.equal(await reduced(page), false);
  } finally {
    await context.close();
  }
});
