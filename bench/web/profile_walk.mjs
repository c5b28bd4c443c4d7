// Where the page's own time goes in a walk: the walk of `measure.mjs --walk` (seed 4, one
// cell at a time, eight times) under CDP's sampling profiler, summed by function, busiest first.
//   FC_WEB_PAGE=DIR node bench/web/profile_walk.mjs [N]     (N rows, default 60)
// The page's functions have names when it is built with -DFC_WEB_PROFILING_FUNCS=ON.
import {
  launch, newGameWithoutTutorial, open, phone, settle, startServer, tapStart, walkOneCell,
} from '../../tests/web/support.mjs';

const rows = Number(process.argv[2] || 60);
const served = await startServer();
const browser = await launch();
const context = await browser.newContext(phone);
const page = await open(context, `${served.url}?seed=4`);
await tapStart(page);
await newGameWithoutTutorial(page);
await settle(page);
const cdp = await context.newCDPSession(page);
await cdp.send('Profiler.enable');
await cdp.send('Profiler.setSamplingInterval', { interval: 50 });
await cdp.send('Profiler.start');
for (let round = 0; round < 8; round++) await walkOneCell(page);
const { profile } = await cdp.send('Profiler.stop');
await browser.close();
const byId = new Map(profile.nodes.map((n) => [n.id, n]));
const self = new Map();
profile.samples.forEach((id, i) => {
  const name = byId.get(id).callFrame.functionName || '(anonymous)';
  self.set(name, (self.get(name) || 0) + (profile.timeDeltas[i] || 0));
});
const busy = [...self].filter(([n]) => !/^\((idle|program|garbage collector)\)$/.test(n)).sort((a, b) => b[1] - a[1]);
const total = busy.reduce((a, [, v]) => a + v, 0);
console.log(`busy ${(total / 1000).toFixed(1)} ms of the walks`);
for (const [n, v] of busy.slice(0, rows))
  console.log(`${(v / 1000).toFixed(1).padStart(8)} ms ${(100 * v / total).toFixed(1).padStart(5)} %  ${n.slice(0, 160)}`);
process.exit(0);
