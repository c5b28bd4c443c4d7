// The round in WebKit: WebKitGTK's MiniBrowser through Debian's WebKitWebDriver, spoken to in
// plain WebDriver requests. It needs a display: run it under xvfb-run. WebKitGTK on a desktop
// has no touch events, so the round taps with the mouse.
//   xvfb-run -a node tests/web/engines/webkit.mjs
// FC_ROUND_VERBOSE=1 prints every request to the driver; FC_CALL_MS bounds each (60 s).
import { spawn } from 'node:child_process';
import net from 'node:net';
import { startServer } from '../support.mjs';
import { playRound } from './round.mjs';

const browserBinary = process.env.WEBKIT_BROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const freePort = () => new Promise((resolve, reject) => {
  const s = net.createServer();
  s.on('error', reject);
  s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
});

const port = await freePort();
// WebKit's sandbox cannot start as root (CI runs as root), as Chromium's cannot.
const env = { ...process.env };
if (process.getuid && process.getuid() === 0) env.WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS = '1';
const driverProcess = spawn(process.env.WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver', [`--port=${port}`], { stdio: 'ignore', env });
const base = `http://127.0.0.1:${port}`;
async function call(method, what, body) {
  if (process.env.FC_ROUND_VERBOSE) console.error(method, what, JSON.stringify(body || '').slice(0, 80));
  const r = await fetch(base + what, {
    method, headers: { 'Content-Type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(Number(process.env.FC_CALL_MS) || 60000),
  });
  const answer = await r.json();
  if (!r.ok) throw new Error(`${method} ${what}: ${answer.value?.error}: ${answer.value?.message}`);
  return answer.value;
}

const served = await startServer();
let session = null, code = 0;
try {
  for (let i = 0; ; i++) {
    try { await call('GET', '/status'); break; } catch (e) {
      if (i > 50) throw new Error('WebKitWebDriver did not answer');
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  session = (await call('POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: browserBinary, args: ['--automation'] } } },
  })).sessionId;
  const s = (what) => `/session/${session}${what}`;
  await call('POST', s('/window/rect'), { width: 390, height: 844 });
  // Errors the page meets from here on, as the console would show them.
  const watch = () => call('POST', s('/execute/sync'), {
    script: `window.fcErrors = window.fcErrors || [];
      addEventListener('error', (e) => fcErrors.push(String(e.message)));
      addEventListener('unhandledrejection', (e) => fcErrors.push(String(e.reason)));
      const said = console.error; console.error = function () { fcErrors.push([...arguments].join(' ')); return said.apply(this, arguments); };`,
    args: [],
  });
  const driver = {
    goto: async (u) => { await call('POST', s('/url'), { url: u }); await watch(); },
    reload: async () => { await call('POST', s('/refresh'), {}); await watch(); },
    // WebKitWebDriver now and then fails to read back a script's plain answer on a loaded
    // machine ("Could not parse script result"); the scripts only read, so one more try is safe.
    evaluate: async (fn, arg) => {
      const ask = () => call('POST', s('/execute/sync'), { script: `return (${fn})(arguments[0]);`, args: [arg ?? null] });
      try { return await ask(); } catch (e) {
        if (!/Could not parse script result/.test(String(e.message))) throw e;
        return ask();
      }
    },
    tap: (x, y) => call('POST', s('/actions'), {
      actions: [{
        type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
        actions: [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' },
          { type: 'pointerDown', button: 0 }, { type: 'pause', duration: 30 }, { type: 'pointerUp', button: 0 }],
      }],
    }),
    errors: () => call('POST', s('/execute/sync'), { script: 'return window.fcErrors || [];', args: [] }),
  };
  const r = await playRound(driver, served.url);
  console.log(`webkit: the round passed; first frame at ${r.firstFrameMs} ms (${r.wallMs} ms from the address); sound ${JSON.stringify(r.sound)}`);
} catch (e) {
  console.error(`webkit: ${e.stack || e}`);
  code = 1;
} finally {
  if (session) await call('DELETE', `/session/${session}`).catch(() => {});
  driverProcess.kill();
  served.server.close();
}
process.exit(code);
