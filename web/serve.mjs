// A small static server for the web page:
//   node web/serve.mjs [DIR] [--host HOST] [--port PORT]
// DIR defaults to build/web/page, HOST to 127.0.0.1 (0.0.0.0 opens it to the local network),
// PORT to 8080 (the next free one if taken). Every answer says "no-cache", so a rebuilt page
// is seen on the next load; text, scripts and wasm go out gzip-compressed when asked for.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.css': 'text/css; charset=utf-8',
  '.ogg': 'audio/ogg',
  '.mp3': 'audio/mpeg',
  '.txt': 'text/plain; charset=utf-8',
};
const compressible = new Set(['.html', '.js', '.mjs', '.wasm', '.data', '.json', '.webmanifest', '.svg', '.css', '.txt']);

// The file a request names, or null when it names nothing inside the folder.
export function resolveInside(root, urlPath) {
  let rel;
  try {
    rel = decodeURIComponent(urlPath.split('?')[0].split('#')[0]);
  } catch {
    return null;
  }
  if (rel.includes('\0')) return null;
  if (rel.endsWith('/')) rel += 'index.html';
  const file = path.resolve(root, '.' + path.posix.normalize('/' + rel));
  if (file !== root && !file.startsWith(root + path.sep)) return null;
  return file;
}

export function createServer(dir) {
  const root = path.resolve(dir);
  const gzipped = new Map(); // file -> { mtimeMs, size, body }
  return http.createServer((req, res) => {
    const headers = { 'Cache-Control': 'no-cache', 'X-Content-Type-Options': 'nosniff' };
    const fail = (code) => {
      res.writeHead(code, { ...headers, 'Content-Type': 'text/plain; charset=utf-8' });
      res.end(`${code}\n`);
    };
    if (req.method !== 'GET' && req.method !== 'HEAD') return fail(405);
    const file = resolveInside(root, req.url || '/');
    if (!file) return fail(404);
    let stat;
    try {
      stat = fs.statSync(file);
    } catch {
      return fail(404);
    }
    if (!stat.isFile()) return fail(404);
    const ext = path.extname(file).toLowerCase();
    headers['Content-Type'] = types[ext] || 'application/octet-stream';
    headers['Last-Modified'] = stat.mtime.toUTCString();
    if (path.basename(file) === 'sw.js') headers['Service-Worker-Allowed'] = '/';
    const wantsGzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '');
    if (compressible.has(ext) && wantsGzip) {
      let hit = gzipped.get(file);
      if (!hit || hit.mtimeMs !== stat.mtimeMs || hit.size !== stat.size) {
        hit = { mtimeMs: stat.mtimeMs, size: stat.size, body: zlib.gzipSync(fs.readFileSync(file), { level: 6 }) };
        gzipped.set(file, hit);
      }
      res.writeHead(200, { ...headers, 'Content-Encoding': 'gzip', Vary: 'Accept-Encoding', 'Content-Length': hit.body.length });
      return res.end(req.method === 'HEAD' ? undefined : hit.body);
    }
    res.writeHead(200, { ...headers, 'Content-Length': stat.size });
    if (req.method === 'HEAD') return res.end();
    fs.createReadStream(file).on('error', () => res.destroy()).pipe(res);
  });
}

// Listens on the port, or the next free one up to ten further.
export function listen(server, host, port, tries = 10) {
  return new Promise((resolve, reject) => {
    const attempt = (p, left) => {
      const onError = (err) => {
        server.off('listening', onListening);
        if (err.code === 'EADDRINUSE' && left > 0 && p !== 0) attempt(p + 1, left - 1);
        else reject(err);
      };
      const onListening = () => {
        server.off('error', onError);
        resolve(server.address().port);
      };
      server.once('error', onError);
      server.once('listening', onListening);
      server.listen(p, host);
    };
    attempt(port, tries);
  });
}

function lanAddresses() {
  return Object.values(os.networkInterfaces()).flat()
    .filter((a) => a && a.family === 'IPv4' && !a.internal).map((a) => a.address);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  let dir = path.join(path.dirname(fileURLToPath(import.meta.url)), '../build/web/page');
  let host = '127.0.0.1', port = 8080;
  for (let i = 0; i < args.length; i++) {
    if (args[i] === '--host') host = args[++i];
    else if (args[i] === '--port') port = Number(args[++i]);
    else if (args[i] === '--help' || args[i] === '-h') {
      console.log('usage: node web/serve.mjs [DIR] [--host HOST] [--port PORT]');
      process.exit(0);
    } else dir = args[i];
  }
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error(`serve: not a port: ${port}`);
    process.exit(2);
  }
  if (!fs.existsSync(path.join(dir, 'index.html'))) {
    console.error(`serve: ${dir} has no index.html (run scripts/web.sh)`);
    process.exit(1);
  }
  const server = createServer(dir);
  const bound = await listen(server, host, port);
  const shown = host === '0.0.0.0' || host === '::' ? ['localhost', ...lanAddresses()] : [host];
  for (const h of shown) console.log(`Far Corner: http://${h.includes(':') ? `[${h}]` : h}:${bound}/`);
  console.log('Ctrl+C stops the server.');
}
