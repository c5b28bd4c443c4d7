// Puts the page together beside the browser build's output:
//   node web/stage.mjs build/web/page
// writes index.html, sw.js, the manifest and the icons there. Every file is named with a
// hash of all of them, so caches and the service worker tell one build from the next.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const out = path.resolve(process.argv[2] || path.join(here, '../build/web/page'));
const built = ['farcorner.js', 'farcorner.wasm', 'farcorner.data'].filter((f) => fs.existsSync(path.join(out, f)));
for (const f of ['farcorner.js', 'farcorner.wasm'])
  if (!built.includes(f)) throw new Error(`${path.join(out, f)} is missing: build the farcorner_web target first`);

const icons = fs.readdirSync(path.join(here, 'icons')).filter((f) => f.endsWith('.png')).sort().map((f) => `icons/${f}`);
// Other encodings of the Ogg sounds, fetched only by a browser that cannot play Ogg.
const music = fs.readdirSync(path.join(here, 'music')).filter((f) => f.endsWith('.mp3')).sort().map((f) => `music/${f}`);
const ours = ['shell.html', 'sw.js', 'manifest.webmanifest'];
const hash = crypto.createHash('sha256');
for (const f of built) hash.update(f).update(fs.readFileSync(path.join(out, f)));
for (const f of [...ours, ...icons, ...music]) hash.update(f).update(fs.readFileSync(path.join(here, f)));
const version = hash.digest('hex').slice(0, 16);

const size = (f) => (fs.existsSync(path.join(out, f)) ? fs.statSync(path.join(out, f)).size : 0);
const sizes = JSON.stringify({ js: size('farcorner.js'), wasm: size('farcorner.wasm'), data: size('farcorner.data') });
// The sound's name (Audio/BackgroundMusic) -> its other file.
const others = Object.fromEntries(music.map((f) => [`Audio/${path.basename(f, '.mp3')}`, f]));
const page = fs.readFileSync(path.join(here, 'shell.html'), 'utf8')
  .replaceAll('%FC_VERSION%', version).replace('%FC_SIZES%', sizes).replace('%FC_OTHER_SOUNDS%', JSON.stringify(others));
const files = ['./', ...[...built, 'manifest.webmanifest', ...icons].map((f) => `${f}?v=${version}`)];
const later = music.map((f) => `${f}?v=${version}`);
const worker = fs.readFileSync(path.join(here, 'sw.js'), 'utf8')
  .replaceAll('%FC_VERSION%', version).replace('%FC_FILES%', JSON.stringify(files, null, 2))
  .replace('%FC_LATER%', JSON.stringify(later, null, 2));

fs.mkdirSync(path.join(out, 'icons'), { recursive: true });
fs.mkdirSync(path.join(out, 'music'), { recursive: true });
fs.writeFileSync(path.join(out, 'index.html'), page);
fs.writeFileSync(path.join(out, 'sw.js'), worker);
const manifest = JSON.parse(fs.readFileSync(path.join(here, 'manifest.webmanifest'), 'utf8'));
for (const icon of manifest.icons) icon.src += `?v=${version}`;
fs.writeFileSync(path.join(out, 'manifest.webmanifest'), JSON.stringify(manifest, null, 2) + '\n');
for (const f of [...icons, ...music]) fs.copyFileSync(path.join(here, f), path.join(out, f));
console.log(`web page ${version} in ${out}`);
