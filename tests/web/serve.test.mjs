// The page's static server: the types a browser needs, compression, no stale answers, and
// nothing outside its folder, whatever the address says.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { after, before, test } from 'node:test';
import { createServer, listen, resolveInside } from '../../web/serve.mjs';

let dir, outside, server, port;
before(async () => {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'fc-serve-'));
  dir = path.join(top, 'page');
  outside = path.join(top, 'secret.txt');
  fs.mkdirSync(path.join(dir, 'icons'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'index.html'), '<!doctype html><title>t</title>');
  fs.writeFileSync(path.join(dir, 'farcorner.wasm'), Buffer.from([0, 97, 115, 109, 1, 0, 0, 0]));
  fs.writeFileSync(path.join(dir, 'farcorner.js'), 'var x = 1;\n'.repeat(100));
  fs.writeFileSync(path.join(dir, 'icons/icon-192.png'), 'png');
  fs.writeFileSync(outside, 'secret');
  server = createServer(dir);
  port = await listen(server, '127.0.0.1', 0);
});
after(() => {
  server.close();
  fs.rmSync(path.dirname(dir), { recursive: true, force: true });
});

function get(pathname, { method = 'GET', headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    // Sent as written: no client-side tidying of "..".
    const req = http.request({ host: '127.0.0.1', port, path: pathname, method, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

test('each file goes out with its type and no-cache', async () => {
  for (const [file, type] of [['/', 'text/html; charset=utf-8'], ['/farcorner.wasm', 'application/wasm'],
    ['/farcorner.js?v=abc', 'text/javascript; charset=utf-8'], ['/icons/icon-192.png', 'image/png']]) {
    const r = await get(file);
    assert.equal(r.status, 200, file);
    assert.equal(r.headers['content-type'], type, file);
    assert.equal(r.headers['cache-control'], 'no-cache', file);
  }
});

test('scripts and wasm are gzipped for a browser that asks, plain otherwise', async () => {
  const zipped = await get('/farcorner.js', { headers: { 'accept-encoding': 'gzip, br' } });
  assert.equal(zipped.headers['content-encoding'], 'gzip');
  assert.equal(zlib.gunzipSync(zipped.body).toString(), fs.readFileSync(path.join(dir, 'farcorner.js'), 'utf8'));
  assert.ok(zipped.body.length < 200);
  const plain = await get('/farcorner.wasm');
  assert.equal(plain.headers['content-encoding'], undefined);
  assert.deepEqual(plain.body, fs.readFileSync(path.join(dir, 'farcorner.wasm')));
  // A rebuilt file is not answered from the compressed copy of the old one.
  fs.writeFileSync(path.join(dir, 'farcorner.js'), 'var y = 2;\n');
  const again = await get('/farcorner.js', { headers: { 'accept-encoding': 'gzip' } });
  assert.equal(zlib.gunzipSync(again.body).toString(), 'var y = 2;\n');
});

test('nothing outside the folder, no folders, no writes', async () => {
  for (const bad of ['/../secret.txt', '/%2e%2e/secret.txt', '/icons/../../secret.txt', '/..%2fsecret.txt',
    '/%2e%2e%2fsecret.txt', '/icons', '/missing.js', '/%00', '/%E0%A4%A']) {
    const r = await get(bad);
    assert.equal(r.status, 404, bad);
    assert.ok(!r.body.toString().includes('secret'), bad);
  }
  assert.equal((await get('/index.html', { method: 'POST' })).status, 405);
  assert.equal((await get('/index.html', { method: 'HEAD' })).body.length, 0);
});

test('an address maps into the folder or to nothing', () => {
  const root = path.resolve('/srv/page');
  const table = [
    ['/', '/srv/page/index.html'], ['/a/b.js?x=1#y', '/srv/page/a/b.js'], ['/a/../b.js', '/srv/page/b.js'],
    ['/../../etc/passwd', '/srv/page/etc/passwd'], ['/%2e%2e/%2e%2e/etc/passwd', '/srv/page/etc/passwd'],
    ['/a%00b', null], ['/%ZZ', null],
  ];
  for (const [url, want] of table) assert.equal(resolveInside(root, url), want, url);
});
