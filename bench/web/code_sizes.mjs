// What the page's code is made of: the function bodies of a farcorner.wasm linked with
// --profiling-funcs (its "name" section), summed by demangled name into a few groups.
//   node bench/web/code_sizes.mjs FILE.wasm [--top N] [--group REGEX]
// --top lists the N biggest functions; --group only those whose name matches.
import fs from 'node:fs';

const args = process.argv.slice(2);
const file = args.find((a) => !a.startsWith('--') && !/^\d+$/.test(a));
const opt = (name) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : undefined; };
const top = Number(opt('--top') || 0);
const only = opt('--group') ? new RegExp(opt('--group')) : null;
const bytes = fs.readFileSync(file);

let at = 8;
const leb = () => {
  let v = 0, shift = 0, b;
  do { b = bytes[at++]; v += (b & 0x7f) * 2 ** shift; shift += 7; } while (b & 0x80);
  return v;
};
let imported = 0;
const bodies = [];
const names = new Map();
let dataSize = 0;
while (at < bytes.length) {
  const id = bytes[at++];
  const size = leb();
  const end = at + size;
  if (id === 2) {
    for (let n = leb(); n > 0; n--) {
      for (let k = 0; k < 2; k++) { const l = leb(); at += l; }
      const kind = bytes[at++];
      if (kind === 0) { leb(); imported++; } else if (kind === 1) { at++; const f = leb(); leb(); if (f & 1) leb(); }
      else if (kind === 2) { const f = leb(); leb(); if (f & 1) leb(); } else if (kind === 3) { at += 2; }
    }
  } else if (id === 10) {
    for (let n = leb(); n > 0; n--) { const s = leb(); bodies.push(s); at += s; }
  } else if (id === 11) {
    dataSize = size;
  } else if (id === 0) {
    const len = leb();
    const name = bytes.toString('utf8', at, at + len);
    at += len;
    if (name === 'name') {
      while (at < end) {
        const sub = bytes[at++];
        const subSize = leb();
        const subEnd = at + subSize;
        if (sub === 1) {
          for (let n = leb(); n > 0; n--) { const idx = leb(); const l = leb(); names.set(idx, bytes.toString('utf8', at, at + l)); at += l; }
        }
        at = subEnd;
      }
    }
  }
  at = end;
}
if (!names.size) throw new Error(`${file} has no function names: link it with --profiling-funcs`);

const mangled = bodies.map((_, i) => names.get(imported + i) || `f${imported + i}`);
// emcc writes the names demangled, with a few characters escaped.
const demangled = mangled.map((n) => n.replace(/\\([0-9a-f]{2})/g, (_, h) => String.fromCharCode(parseInt(h, 16))));
const groups = [
  ['JSON', /nlohmann/],
  ['std::function wrappers', /std::__2::__function::/],
  ['std::filesystem', /std::__2::__fs::filesystem|__fs::filesystem/],
  ['RTTI, dynamic_cast', /__dynamic_cast|type_info|__cxxabiv1/],
  ['std:: templates', /^(std::|void std::|bool std::|unsigned long std::|int std::|[^(]*\bstd::__2::)/],
  ['libc, libc++ runtime', /^[a-z_][a-z0-9_]*$|^__|^operator new|^operator delete|^dl|^emscripten/],
];
const sums = new Map(groups.map(([g]) => [g, 0]));
sums.set('the game and engine', 0);
const rows = [];
let total = 0;
bodies.forEach((size, i) => {
  const name = demangled[i];
  total += size;
  if (only && !only.test(name)) return;
  const g = groups.find(([, re]) => re.test(name));
  const key = g ? g[0] : 'the game and engine';
  sums.set(key, sums.get(key) + size);
  rows.push([size, name]);
});
console.log(`${file}: ${bodies.length} functions, code ${total} B, data ${dataSize} B`);
for (const [g, s] of sums) if (s) console.log(`${String(s).padStart(8)}  ${g}`);
if (top) {
  rows.sort((a, b) => b[0] - a[0]);
  for (const [s, n] of rows.slice(0, top)) console.log(`${String(s).padStart(8)}  ${n.slice(0, 200)}`);
}
