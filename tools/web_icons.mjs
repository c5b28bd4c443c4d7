// Makes the home-screen icons of the web page from assets/icon.png with node alone:
//   node tools/web_icons.mjs            writes web/icons/*.png
// The picture is pixel art, so whole-number enlargements copy pixels and reductions average
// the covered area; the maskable icon sits inside the safe circle on a full-bleed ground.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function decode(file) {
  const buf = fs.readFileSync(file);
  let pos = 8, width = 0, height = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[9] !== 6 || data[12] !== 0) throw new Error(`${file}: only 8-bit RGBA, not interlaced`);
    } else if (type === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * 4, px = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= 4 ? px[y * stride + x - 4] : 0, b = y ? px[(y - 1) * stride + x] : 0;
      const c = x >= 4 && y ? px[(y - 1) * stride + x - 4] : 0;
      let p = line[x];
      if (f === 1) p += a;
      else if (f === 2) p += b;
      else if (f === 3) p += (a + b) >> 1;
      else if (f === 4) {
        const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      px[y * stride + x] = p & 0xff;
    }
  }
  return { width, height, px };
}

function encode(img) {
  const stride = img.width * 4, raw = Buffer.alloc((stride + 1) * img.height);
  for (let y = 0; y < img.height; y++) img.px.copy(raw, y * (stride + 1) + 1, y * stride, (y + 1) * stride);
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])));
    return Buffer.concat([head, data, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(img.width, 0);
  ihdr.writeUInt32BE(img.height, 4);
  ihdr.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

// Area average for reductions, pixel copies for whole-number enlargements; alpha-weighted so
// the transparent corners do not darken the rim.
function resize(src, size) {
  const out = { width: size, height: size, px: Buffer.alloc(size * size * 4) };
  const s = src.width / size;
  for (let y = 0; y < size; y++) for (let x = 0; x < size; x++) {
    if (s <= 1) {
      const sx = Math.floor(x * s), sy = Math.floor(y * s);
      src.px.copy(out.px, (y * size + x) * 4, (sy * src.width + sx) * 4, (sy * src.width + sx) * 4 + 4);
      continue;
    }
    let r = 0, g = 0, b = 0, a = 0, area = 0;
    for (let sy = Math.floor(y * s); sy < Math.ceil((y + 1) * s); sy++) {
      const wy = Math.min(sy + 1, (y + 1) * s) - Math.max(sy, y * s);
      for (let sx = Math.floor(x * s); sx < Math.ceil((x + 1) * s); sx++) {
        const w = wy * (Math.min(sx + 1, (x + 1) * s) - Math.max(sx, x * s));
        const i = (sy * src.width + sx) * 4, al = src.px[i + 3] * w;
        r += src.px[i] * al; g += src.px[i + 1] * al; b += src.px[i + 2] * al; a += al; area += w;
      }
    }
    const o = (y * size + x) * 4;
    if (a > 0) out.px.set([Math.round(r / a), Math.round(g / a), Math.round(b / a)], o);
    out.px[o + 3] = Math.round(a / area);
  }
  return out;
}

// The picture laid over an opaque ground, its side `inner` of `size`, centred.
function onGround(src, size, inner, ground) {
  const pic = resize(src, inner), out = { width: size, height: size, px: Buffer.alloc(size * size * 4) };
  const off = Math.floor((size - inner) / 2);
  for (let y = 0; y < size; y++) for (let x = 0; x < size; x++) {
    const o = (y * size + x) * 4;
    let [r, g, b] = ground;
    const px = x - off, py = y - off;
    if (px >= 0 && py >= 0 && px < inner && py < inner) {
      const i = (py * inner + px) * 4, a = pic.px[i + 3] / 255;
      r = pic.px[i] * a + r * (1 - a); g = pic.px[i + 1] * a + g * (1 - a); b = pic.px[i + 2] * a + b * (1 - a);
    }
    out.px.set([Math.round(r), Math.round(g), Math.round(b), 255], o);
  }
  return out;
}

const src = decode(path.join(root, 'assets/icon.png'));
// The ground is the picture's own sky at its top edge, middle column.
const top = ((2 * src.width) + (src.width >> 1)) * 4;
const ground = [src.px[top], src.px[top + 1], src.px[top + 2]];
const dir = path.join(root, 'web/icons');
fs.mkdirSync(dir, { recursive: true });
const write = (name, img) => fs.writeFileSync(path.join(dir, name), encode(img));
write('icon-192.png', resize(src, 192));
write('icon-512.png', resize(src, 512));
write('maskable-512.png', onGround(src, 512, 384, ground));
write('apple-touch-icon.png', onGround(src, 180, 180, ground));
write('favicon-32.png', resize(src, 32));
