// The round in Gecko: Debian's firefox-esr, driven by puppeteer-core over WebDriver BiDi (it
// downloads no browser). Desktop Firefox has no touch events, so the round taps with the mouse.
//   node tests/web/engines/gecko.mjs     (FIREFOX=path for another binary)
import puppeteer from 'puppeteer-core';
import { startServer } from '../support.mjs';
import { playRound } from './round.mjs';

const served = await startServer();
const browser = await puppeteer.launch({
  browser: 'firefox',
  executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
  headless: true,
  defaultViewport: { width: 390, height: 844 },
});
let code = 0;
try {
  const page = await browser.newPage();
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  const driver = {
    goto: (u) => page.goto(u),
    reload: () => page.reload(),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    tap: (x, y) => page.mouse.click(x, y),
    errors: async () => errors.slice(),
  };
  const r = await playRound(driver, served.url);
  console.log(`gecko: the round passed; first frame at ${r.firstFrameMs} ms (${r.wallMs} ms from the address); sound ${JSON.stringify(r.sound)}`);
} catch (e) {
  console.error(`gecko: ${e.stack || e}`);
  code = 1;
} finally {
  await browser.close();
  served.server.close();
}
process.exit(code);
