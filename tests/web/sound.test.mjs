// The page's sound in Debian's Chromium as a phone. A browser that plays no Ogg (Safari before
// 17 answers canPlayType with nothing and fails to decode it) hears the music from its other
// file, which nobody else downloads; where no file of the music decodes, or the sound never
// starts, the music row in 设置 says so instead of a switch that turns nothing on.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { newGameWithoutTutorial, open, phone, settle, tapStart, tapText, usePage, waitText } from './support.mjs';

const env = usePage();

// Put in front of the page's scripts: what this browser says it plays and what it decodes.
function browserAs({ saysOgg, decodesOgg, decodesMp3 = true, runs = true }) {
  const said = HTMLMediaElement.prototype.canPlayType;
  HTMLMediaElement.prototype.canPlayType = function (type) {
    return /ogg/i.test(type) ? (saysOgg ? 'maybe' : '') : said.call(this, type);
  };
  const decode = BaseAudioContext.prototype.decodeAudioData;
  BaseAudioContext.prototype.decodeAudioData = function (data, ok, no) {
    const head = String.fromCharCode(...new Uint8Array(data, 0, 4));
    const ogg = head === 'OggS';
    if (ogg ? decodesOgg : decodesMp3) return decode.call(this, data, ok, no);
    // As old Safari fails it: the callback and the promise both.
    const e = new DOMException('Unable to decode audio data', 'EncodingError');
    if (no) setTimeout(() => no(e));
    return Promise.reject(e);
  };
  if (!runs) {
    // No output to run on: the context stays suspended, and says nothing (Gecko's way).
    Object.defineProperty(BaseAudioContext.prototype, 'state', { get: () => 'suspended' });
    AudioContext.prototype.resume = function () { return new Promise(() => {}); };
  }
}

// Up to the first frame, then the tap that starts the page (and unlocks the sound).
async function started(context) {
  // The service worker's fetches too.
  const fetched = [];
  context.on('request', (r) => fetched.push(new URL(r.url()).pathname));
  const page = await open(context, `${env.served.url}?seed=4`);
  page.fetched = fetched;
  await waitText(page, '新游戏');
  await tapStart(page);
  return page;
}

const audio = (page) => page.evaluate(() => Module.fcTest.audio());

const hearing = [
  { name: 'plays Ogg: the Ogg, and the other file is never fetched', as: { saysOgg: true, decodesOgg: true }, file: /\.ogg$/, fetchesOther: false },
  { name: 'says it plays no Ogg: the other file first', as: { saysOgg: false, decodesOgg: false }, file: /music\/BackgroundMusic\.mp3\?v=/, fetchesOther: true },
  { name: 'claims Ogg but cannot decode it: the other file after the failure', as: { saysOgg: true, decodesOgg: false }, file: /music\/BackgroundMusic\.mp3\?v=/, fetchesOther: true },
];

describe('the music is heard in a browser that', { concurrency: 3 }, () => {
  for (const c of hearing) {
    test(c.name, async () => {
      const context = await env.browser.newContext(phone);
      try {
        await context.addInitScript(browserAs, c.as);
        const page = await started(context);
        await page.waitForFunction(() => Module.fcTest.audio().music, null, { timeout: 10000 })
          .catch((e) => { throw new Error(`no music: ${e.message}\n${page.logs.join('\n')}`); });
        const a = await audio(page);
        assert.equal(a.state, 'running');
        assert.match(a.file, c.file);
        assert.equal(a.playable, true);
        assert.equal(page.fetched.some((p) => p.startsWith('/music/')), c.fetchesOther, page.fetched.join('\n'));
        assert.deepEqual(page.logs.filter((l) => l.startsWith('error')), []);
      } finally {
        await context.close();
      }
    });
  }
});

const silent = [
  { name: 'no file of the music decodes', as: { saysOgg: false, decodesOgg: false, decodesMp3: false }, state: 'running', music: false },
  { name: 'the sound never starts after the tap', as: { saysOgg: true, decodesOgg: true, runs: false }, state: 'suspended', music: true },
];

describe('the music row in 设置 says no music can be heard when', { concurrency: 2 }, () => {
  for (const c of silent) {
    test(c.name, async () => {
      const context = await env.browser.newContext(phone);
      try {
        await context.addInitScript(browserAs, c.as);
        const page = await started(context);
        await newGameWithoutTutorial(page);
        await settle(page);
        await tapText(page, '菜单');
        await tapText(page, '设置');
        await waitText(page, '音乐不可用');
        const a = await audio(page);
        // The clip is set playing where it decoded; what counts is that nothing is heard.
        assert.deepEqual([a.state, a.music, a.playable], [c.state, c.music, false]);
      } finally {
        await context.close();
      }
    });
  }
});
