// Far Corner's browser backend, the JavaScript half (linked with --js-library).
//
// ---- Contract with the page ----
// Before running farcorner.js the page defines
//     var Module = {canvas: document.getElementById('canvas'),  // <canvas id="canvas">
//                   instantiateWasm: function(imports, receive) {...},  // the page's own download
//                   getPreloadedPackage: function() {...},  // farcorner.data, fetched whole by the page
//                   ...};
// and, on its own, takes the Web Lock and asks navigator.storage.persist(), and downloads
// farcorner.js, farcorner.wasm and farcorner.data itself (so every failure reaches its own
// words on the page). farcorner.js then mounts the save folder on IndexedDB and reads it back before the game starts, decodes every
// picture, and draws the first frame. Each change to the save folder is written to IndexedDB
// at once (and on pagehide at the latest); the game says a save is kept only once IndexedDB
// has completed its write, and when IndexedDB cannot be opened at the start its menu says that
// nothing will be kept.
//
// The canvas: the backend places it fixed over the whole viewport inside the safe areas
// (env(safe-area-inset-*); the page needs <meta name="viewport" content="...,viewport-fit=cover">)
// and sizes its backing store to CSS size x devicePixelRatio (at most 3, less when that would
// pass ~4 M pixels). Set Module.fcPlaceCanvas = false to place the canvas yourself: the backend
// then only reads its CSS size.
//
// Module.arguments may hold --seed N (a repeatable world) or the bot's arguments
// (--headless --autoplay --games K --seed N): the bot then plays in the page without drawing
// and prints one JSON line per game through Module.print, as the native build does.
//
// What the backend gives the page, on Module, once the runtime is up:
//   Module.fcUnlockAudio()    resumes the WebAudio context; call it inside a tap's handler
//                             (the tap-to-start overlay). The first touch, click or key on the
//                             page does it too.
//   Module.fcReady            true once the first frame is drawn; Module.onFcReady(), when the
//                             page defines it, is called then.
//   Module.fcTest             a hook for tests, all positions in CSS pixels of the page:
//     .texts()                the UTF-8 strings drawn in the last frame, in draw order:
//                             [{text, x, y, w, h}], the box the string was set in
//     .locate(objectName)     {x, y, w, h} of the named scene object (a widget's rectangle, a
//                             sprite's picture), or null when there is none
//     .cellToCss(x, y)        {x, y}: the centre of world cell x, y
//     .frames()               frames drawn so far (0 a second while nothing moves)
//     .checkFrames(on)        while on, every frame is drawn whole a second time on a canvas
//                             apart and held against the page's canvas, pixel by pixel
//     .frameChecks()          what that found: {frames, partial, mismatches}, null when off
//     .reducedMotion()        whether the game now cuts decoration to its end state
//     .audio()                {state: the AudioContext's state or 'none', music: true while
//                             the music's decoded clip plays, file: the file it was decoded
//                             from, playable: what the game is told (fc_audio_music_playable)}
//
// Replays: the page may set, before the program starts,
//   Module.fcReplay           {name, bytes}: a replay it took in, played with --replay (pre.js)
//   Module.fcReplayRefused(why)   a replay the game's reader refused: the page says why
//   Module.fcLeaveReplay()    the viewer left playback
//   Module.fcWatchReplay(path)    观看 on 记录: the save folder's replay at `path` is to be played
//   Module.fcShareLink(text, bytes, file)   a promise of the share text to copy for a run whose
//                             replay is `bytes` (the link may carry it)
//
// Sound: a browser that plays no Ogg (Safari before 17) gets the music from another file:
// Module.fcOtherSound(file), when the page defines it, gives the address of another encoding
// of that Ogg, or null. It is fetched when canPlayType says no to Ogg, or when the Ogg fails
// to decode. Where no file of the music decodes, or the audio context does not run after a
// gesture (no audio output, a refused resume), the game is told the music cannot be heard.
//
// Motion: the page's prefers-reduced-motion is passed to the game at the start and on every
// change; while it asks for less, decoration (floating numbers, fades, flashes) stands at its
// end state. The game's own 减少动画 setting does the same on its own.
//
// Frames: drawn on requestAnimationFrame only when input came or the game has something due;
// when nothing is due nothing is scheduled (a timer for the next due time, then one frame).
// The canvas keeps the last frame: a frame draws again only where it differs from that one.

var LibraryFarCorner = {
  $FCW__deps: ['$FS'],
  $FCW: {
    canvas: null,
    ctx: null,
    raf: 0,
    timer: 0,
    frames: 0,
    texts: [],
    nextTexts: [],
    lost: true,     // the canvas does not hold the last frame drawn (none yet, a resize, a lost context)
    check: null,    // while a test holds every frame against a whole one: what it found
    dpr: 1,
    cssRect: {left: 0, top: 0, width: 1, height: 1},
    // Maps are made in fc_web_setup: the library's object is written out as source text.
    images: [],        // id -> {bitmap, w, h, tinted: Map}
    imageIds: null,    // asset path -> id
    textCache: null,   // key -> {canvas, w, h, pad}; Map order is the use order
    textCacheMax: 256,
    fontFamily: '"Noto Sans CJK SC", "Noto Sans SC", "PingFang SC", "Microsoft YaHei", ' +
                '"WenQuanYi Micro Hei", sans-serif',
    audio: null,
    audioHidden: false,
    audioPaused: false,
    ogg: undefined,      // whether the browser says it plays Ogg Vorbis
    musicLost: false,    // no file of the music decodes
    stuck: false,        // the context did not run after a gesture asked it to
    runCheck: 0,

    canvasElement: function() {
      return Module['canvas'] || document.getElementById('canvas');
    },

    placeCanvas: function(c) {
      if (Module['fcPlaceCanvas'] === false) return;
      var s = c.style;
      s.position = 'fixed';
      s.left = 'env(safe-area-inset-left, 0px)';
      s.top = 'env(safe-area-inset-top, 0px)';
      // A canvas does not stretch between its offsets: its size is given whole.
      s.width = 'calc(100% - env(safe-area-inset-left, 0px) - env(safe-area-inset-right, 0px))';
      s.height = 'calc(100% - env(safe-area-inset-top, 0px) - env(safe-area-inset-bottom, 0px))';
      s.margin = '0';
      s.display = 'block';
      s.touchAction = 'none';
      s.userSelect = 'none';
      s.webkitUserSelect = 'none';
      s.webkitTouchCallout = 'none';
    },

    // Backing size for the canvas's CSS size; true when it changed (the canvas is then blank).
    measure: function() {
      var c = FCW.canvas;
      var r = c.getBoundingClientRect();
      var cssW = r.width > 0 ? r.width : (window.innerWidth || 1);
      var cssH = r.height > 0 ? r.height : (window.innerHeight || 1);
      var dpr = Math.min(window.devicePixelRatio || 1, 3);
      var maxPixels = 4096 * 1024;
      if (cssW * cssH * dpr * dpr > maxPixels) dpr = Math.sqrt(maxPixels / (cssW * cssH));
      var w = Math.max(1, Math.round(cssW * dpr)), h = Math.max(1, Math.round(cssH * dpr));
      FCW.dpr = dpr;
      FCW.cssRect = {left: r.left, top: r.top, width: cssW, height: cssH};
      if (c.width === w && c.height === h) return false;
      c.width = w;
      c.height = h;
      FCW.ctx.imageSmoothingEnabled = false;
      FCW.lost = true;
      return true;
    },

    requestFrame: function() {
      if (FCW.raf) return;
      FCW.raf = requestAnimationFrame(function() {
        FCW.raf = 0;
        Module['_fc_web_frame']();
      });
    },

    wake: function() {
      if (FCW.timer) {
        clearTimeout(FCW.timer);
        FCW.timer = 0;
      }
      FCW.requestFrame();
    },

    offscreen: false,  // OffscreenCanvas with a 2D context (Safari before 16.4 has none)

    surface: function(w, h) {
      if (FCW.offscreen) return new OffscreenCanvas(w, h);
      var c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      return c;
    },

    // The picture multiplied by a colour, its alpha kept; made once per picture and colour.
    tinted: function(img, r, g, b) {
      var key = (r << 16) | (g << 8) | b;
      var t = img.tinted.get(key);
      if (t) return t;
      t = FCW.surface(img.w, img.h);
      var x = t.getContext('2d');
      x.drawImage(img.bitmap, 0, 0);
      x.globalCompositeOperation = 'multiply';
      x.fillStyle = 'rgb(' + r + ',' + g + ',' + b + ')';
      x.fillRect(0, 0, img.w, img.h);
      x.globalCompositeOperation = 'destination-in';
      x.drawImage(img.bitmap, 0, 0);
      // Colours that change from frame to frame would otherwise pile up.
      if (img.tinted.size >= 16) img.tinted.clear();
      img.tinted.set(key, t);
      return t;
    },

    // Marks a Chinese line must not begin with: they hang at the end of the line before.
    noLineStart: '，。！？：；、）…”,.!?',

    // Lines no wider than `wrap` pixels, broken character by character as Chinese is set,
    // closing marks kept on the line they close (as the native drawer breaks them).
    breakLines: function(ctx, text, wrap) {
      var out = [], line = '', lastMark = 0;
      var chars = Array.from(text);
      for (var i = 0; i < chars.length; ++i) {
        var ch = chars[i];
        if (ch === '\n') {
          out.push(line);
          line = '';
          lastMark = 0;
          continue;
        }
        var mark = FCW.noLineStart.indexOf(ch) >= 0;
        if (wrap > 0 && line.length > 0 && !mark && ctx.measureText(line + ch).width > wrap) {
          if (lastMark > line.length / 2) {
            out.push(line.substring(0, lastMark));
            line = line.substring(lastMark) + ch;
          } else {
            out.push(line);
            line = ch;
          }
          lastMark = 0;
        } else {
          line += ch;
        }
        if (mark) lastMark = line.length;
      }
      out.push(line);
      return out;
    },

    // A string set in white-on-nothing at its size, wrap, alignment and colour, kept for reuse.
    textEntry: function(text, px, bold, outline, align, wrap, r, g, b) {
      var key = text + '\0' + px + (bold ? 'b' : '-') + (outline ? 'o' : '-') + align + ',' + wrap + ',' +
                r + ',' + g + ',' + b;
      var e = FCW.textCache.get(key);
      if (e) {
        FCW.textCache.delete(key);
        FCW.textCache.set(key, e);
        return e;
      }
      var font = (bold ? 'bold ' : '') + px + 'px ' + FCW.fontFamily;
      var probe = FCW.surface(1, 1).getContext('2d');
      probe.font = font;
      var lines = FCW.breakLines(probe, text, wrap);
      var m = probe.measureText('血Ag');
      var ascent = m.fontBoundingBoxAscent || m.actualBoundingBoxAscent || px * 0.88;
      var descent = m.fontBoundingBoxDescent || m.actualBoundingBoxDescent || px * 0.24;
      var lineH = Math.ceil(ascent + descent);
      var widths = lines.map(function(l) { return probe.measureText(l).width; });
      var w = Math.max(1, Math.ceil(Math.max.apply(null, widths)));
      var h = Math.max(1, lineH * lines.length);
      var pad = outline ? Math.max(1, Math.floor(px / 14)) : 0;
      var c = FCW.surface(w + 2 * pad, h + 2 * pad);
      var x = c.getContext('2d');
      x.font = font;
      x.textBaseline = 'alphabetic';
      x.lineJoin = 'round';
      for (var pass = outline ? 0 : 1; pass < 2; ++pass) {
        for (var i = 0; i < lines.length; ++i) {
          var lx = pad + (align === 0 ? 0 : align === 2 ? w - widths[i] : (w - widths[i]) / 2);
          var ly = pad + i * lineH + ascent;
          if (pass === 0) {
            x.strokeStyle = 'rgb(24,18,28)';
            x.lineWidth = 2 * pad;
            x.strokeText(lines[i], lx, ly);
          } else {
            x.fillStyle = 'rgb(' + r + ',' + g + ',' + b + ')';
            x.fillText(lines[i], lx, ly);
          }
        }
      }
      e = {canvas: c, w: w, h: h, pad: pad};
      FCW.textCache.set(key, e);
      while (FCW.textCache.size > FCW.textCacheMax) FCW.textCache.delete(FCW.textCache.keys().next().value);
      return e;
    },

    // Where a string set in the box x, y, w, h goes: its entry and the corner to copy it to.
    placeText: function(textPtr, bytes, px, bold, outline, align, x, y, w, h, r, g, b) {
      var wrap = w >= 1 ? Math.floor(w) : 0;
      var e = FCW.textEntry(UTF8ToString(textPtr, bytes), px, bold, outline, align, wrap, r, g, b);
      var tx = align === 0 ? x : align === 2 ? x + w - e.w : x + (w - e.w) / 2;
      var ty = y + (h - e.h) / 2;
      return {e: e, x: Math.round(tx) - e.pad, y: Math.round(ty) - e.pad};
    },

    // Each pixel of the canvas against the same frame drawn whole on a canvas of its own.
    checkBegin: function() {
      var k = FCW.check, c = FCW.canvas;
      if (!k.scratch || k.scratch.width !== c.width || k.scratch.height !== c.height) {
        k.scratch = document.createElement('canvas');
        k.scratch.width = c.width;
        k.scratch.height = c.height;
        k.ctx = k.scratch.getContext('2d', {alpha: false, willReadFrequently: true});
      }
      k.own = FCW.ctx;
      FCW.ctx = k.ctx;
      FCW.resetState(k.ctx);
    },

    checkEnd: function(whole, rects) {
      var k = FCW.check, w = FCW.canvas.width, h = FCW.canvas.height;
      FCW.ctx = k.own;
      var drawn = new Uint32Array(k.own.getImageData(0, 0, w, h).data.buffer);
      var full = new Uint32Array(k.ctx.getImageData(0, 0, w, h).data.buffer);
      var differ = 0, first = -1;
      for (var i = 0; i < drawn.length; ++i) {
        if (drawn[i] !== full[i]) {
          if (first < 0) first = i;
          ++differ;
        }
      }
      k.frames++;
      if (!whole) k.partial++;
      if (differ && k.mismatches.length < 20)
        k.mismatches.push({frame: FCW.frames + 1, whole: !!whole, rects: rects, pixels: differ,
                           first: {x: first % w, y: Math.floor(first / w)}});
    },

    resetState: function(x) {
      x.setTransform(1, 0, 0, 1, 0, 0);
      x.globalAlpha = 1;
      x.globalCompositeOperation = 'source-over';
      x.imageSmoothingEnabled = false;
    },

    // ---- sound ----
    clips: null,    // asset path -> {buffer, waiting: [start functions]} once asked for
    sources: null,  // source id -> {gain, own: the playing node or a token for one coming}
    music: null,  // {source, node}

    context: function() {
      if (FCW.audio) return FCW.audio;
      var AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) return null;
      try {
        FCW.audio = new AC();
      } catch (e) {
        return null;
      }
      return FCW.audio;
    },

    oggPlayable: function() {
      if (FCW.ogg === undefined) {
        var a = typeof document !== 'undefined' ? document.createElement('audio') : null;
        FCW.ogg = !!(a && a.canPlayType && a.canPlayType('audio/ogg; codecs="vorbis"'));
      }
      return FCW.ogg;
    },

    // Older Safari knows only the callback form; newer ones answer both ways.
    decode: function(ctx, data) {
      return new Promise(function(ok, no) {
        var p = ctx.decodeAudioData(data, ok, no);
        if (p && p.then) p.then(ok, no);
      });
    },

    // Runs `then(buffer)` once the clip is decoded (at once when it is), `lost()` (when given)
    // once none of its files decodes. An Ogg with another encoding beside it falls back on it.
    clip: function(path, then, lost) {
      var ctx = FCW.context();
      if (!ctx) {
        if (lost) lost();
        return;
      }
      var c = FCW.clips.get(path);
      if (c) {
        if (c.buffer) then(c.buffer);
        else if (c.waiting) {
          c.waiting.push(then);
          if (lost) c.lost.push(lost);
        } else if (lost) lost();
        return;
      }
      c = {buffer: null, waiting: [then], lost: lost ? [lost] : [], from: null};
      FCW.clips.set(path, c);
      var own = function() {
        var bytes = FS.readFile(path);
        return bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
      };
      var ogg = /\.ogg$/i.test(path);
      var other = ogg && typeof Module['fcOtherSound'] === 'function' ? Module['fcOtherSound'](path) : null;
      var elsewhere = function() {
        return fetch(other, {credentials: 'same-origin'}).then(function(r) {
          if (!r.ok) throw new Error(other + ': ' + r.status);
          return r.arrayBuffer();
        });
      };
      var tries = [{from: path, get: own}];
      if (other) {
        if (FCW.oggPlayable()) tries.push({from: other, get: elsewhere});
        else tries.unshift({from: other, get: elsewhere});
      }
      var attempt = function(i) {
        if (i >= tries.length) {
          console.warn('farcorner: sound ' + path + ' cannot be decoded');
          c.waiting = null;
          c.lost.forEach(function(f) { f(); });
          c.lost = null;
          return;
        }
        var t = tries[i];
        new Promise(function(ok) { ok(t.get()); }).then(function(data) { return FCW.decode(ctx, data); }).then(
            function(buffer) {
              c.buffer = buffer;
              c.from = t.from;
              var w = c.waiting;
              c.waiting = null;
              c.lost = null;
              w.forEach(function(f) { f(buffer); });
            },
            function(e) {
              if (i + 1 < tries.length) console.info('farcorner: ' + t.from + ' did not decode (' + e + '), trying ' + tries[i + 1].from);
              attempt(i + 1);
            });
      };
      attempt(0);
    },

    // A looping clip is the music: whether it can be heard is the game's to show.
    musicDecoded: function(ok) {
      if (FCW.musicLost === !ok) return;
      FCW.musicLost = !ok;
      FCW.wake();
    },

    musicPlayable: function() {
      return !!(window.AudioContext || window.webkitAudioContext) && !FCW.musicLost && !FCW.stuck;
    },

    cannotRun: function(why) {
      if (FCW.stuck) return;
      FCW.stuck = true;
      console.warn('farcorner: the sound cannot start (' + why + ')');
      FCW.wake();
    },

    // A context asked to run by a gesture that has not, a while later, cannot (Gecko without
    // an audio output stays suspended and says nothing).
    watchRunning: function(ctx) {
      if (!ctx.fcWatched) {
        ctx.fcWatched = true;
        ctx.addEventListener('statechange', function() {
          if (ctx.state === 'running' && FCW.stuck) {
            FCW.stuck = false;
            FCW.wake();
          }
        });
      }
      if (FCW.runCheck) return;
      FCW.runCheck = setTimeout(function() {
        FCW.runCheck = 0;
        var wanted = !FCW.audioPaused && !FCW.audioHidden && document.visibilityState !== 'hidden';
        if (wanted && ctx.state !== 'running') FCW.cannotRun('still ' + ctx.state + ' after a gesture');
      }, 3000);
    },

    source: function(id) {
      var s = FCW.sources.get(id);
      if (s) return s;
      var ctx = FCW.context();
      if (!ctx) return null;
      s = {gain: ctx.createGain(), own: null};
      s.gain.connect(ctx.destination);
      FCW.sources.set(id, s);
      return s;
    },

    start: function(s, buffer, loop, scale) {
      var ctx = FCW.audio;
      var node = ctx.createBufferSource();
      node.buffer = buffer;
      node.loop = loop;
      var out = s.gain;
      if (scale !== 1) {
        out = ctx.createGain();
        out.gain.value = scale;
        out.connect(s.gain);
      }
      node.connect(out);
      node.start();
      return node;
    },

    halt: function(node) {
      if (!node) return;
      try {
        node.stop();
      } catch (e) {}
      node.disconnect();
    },

    applyPause: function() {
      var ctx = FCW.audio;
      if (!ctx) return;
      if (FCW.audioPaused || FCW.audioHidden) {
        if (ctx.state === 'running') ctx.suspend();
      } else if (ctx.state !== 'running') {
        ctx.resume();
      }
    },

    unlock: function() {
      var ctx = FCW.context();
      if (!ctx) return;
      if (!FCW.audioPaused && !FCW.audioHidden && ctx.state !== 'running') {
        var p = ctx.resume();
        if (p && p.then) p.then(null, function(e) { FCW.cannotRun('resume refused: ' + e); });
        FCW.watchRunning(ctx);
      }
    },

    // ---- saves ----
    // The save folder lives in memory (an IDBFS mount, read back from IndexedDB before main);
    // every change to it is written back here in one readwrite transaction, and reported kept
    // only once that transaction has completed. The stored layout stays IDBFS's own (database
    // '/save', store 'FILE_DATA', absolute paths as keys), so the start reads it as before.
    saves: {
      db: null,        // the save folder's database; null when the storage refused this visit
      stored: null,    // path -> signature of what the database is known to hold
      maybe: null,     // path -> number of the last transaction that wrote it: the database may hold it
      asked: 0,        // the newest change not yet in a transaction
      queued: false,
      transactions: 0,
    },

    // Every file and folder under the save folder, path -> {sig, dir}.
    saveFolder: function() {
      var out = new Map();
      var walk = function(d) {
        FS.readdir(d).forEach(function(n) {
          if (n === '.' || n === '..') return;
          var p = d + '/' + n;
          var st = FS.stat(p);
          var dir = FS.isDir(st.mode);
          // A new file behind the name (every write goes through one) is a new inode.
          out.set(p, {sig: [st.ino, st.size, st.mtime.getTime(), st.mode].join(':'), dir: dir, stat: st});
          if (dir) walk(p);
        });
      };
      walk('/save');
      return out;
    },

    savesOpened: function() {
      var s = FCW.saves, opened = Module['fcSaves'];
      s.db = opened && opened.db ? opened.db : null;
      s.stored = new Map();
      s.maybe = new Map();
      if (!s.db) return;
      // The start read the whole database into the folder: what is there now is what it holds.
      FCW.saveFolder().forEach(function(e, p) {
        s.stored.set(p, e.sig);
        s.maybe.set(p, 0);
      });
      s.db.onclose = function() { s.db = null; };
    },

    // Change `change` was made: its write starts before this task of the page ends, together
    // with any other change of the same task.
    keepSaves: function(change) {
      var s = FCW.saves;
      s.asked = change;
      if (s.queued) return;
      s.queued = true;
      queueMicrotask(FCW.writeSaves);
    },

    reportSaves: function(kept, upTo, why) {
      if (!kept) console.warn('farcorner: the save could not be written to the browser storage: ' + why);
      Module[kept ? '_fc_web_saves_kept' : '_fc_web_saves_lost'](upTo);
    },

    // Starts the write of whatever changed since the database last confirmed a write; the
    // whole folder as it stands, so a write that failed is carried by the next one.
    writeSaves: function() {
      var s = FCW.saves;
      if (!s.queued) return;
      s.queued = false;
      var upTo = s.asked;
      if (!s.db) return FCW.reportSaves(false, upTo, 'no storage');
      var folder;
      try {
        folder = FCW.saveFolder();
      } catch (e) {
        return FCW.reportSaves(false, upTo, e);
      }
      var puts = [], drops = [];
      folder.forEach(function(e, p) { if (s.stored.get(p) !== e.sig) puts.push(p); });
      s.maybe.forEach(function(n, p) { if (!folder.has(p)) drops.push(p); });
      // Nothing differs from what the database confirmed: it already holds this change.
      if (!puts.length && !drops.length) return FCW.reportSaves(true, upTo);
      var id = ++s.transactions, tx, failure = null, answered = false;
      var fail = function(e) {
        if (answered) return;
        answered = true;
        FCW.reportSaves(false, upTo, e || 'aborted');
      };
      try {
        // 'strict': complete means on the disk, not in a cache the next crash loses.
        tx = s.db.transaction(['FILE_DATA'], 'readwrite', {durability: 'strict'});
      } catch (e) {
        return fail(e);
      }
      var written = new Map();
      tx.oncomplete = function() {
        if (answered) return;
        answered = true;
        written.forEach(function(sig, p) { s.stored.set(p, sig); });
        drops.forEach(function(p) {
          s.stored.delete(p);
          if ((s.maybe.get(p) || 0) < id) s.maybe.delete(p);
        });
        FCW.reportSaves(true, upTo);
      };
      tx.onabort = function() { fail(failure || tx.error); };
      try {
        var store = tx.objectStore('FILE_DATA');
        // Folders before what they hold; removals deepest first.
        puts.sort().forEach(function(p) {
          var e = folder.get(p), st = e.stat;
          var entry = e.dir ? {timestamp: st.mtime, mode: st.mode}
                            : {timestamp: st.mtime, mode: st.mode, contents: FS.readFile(p)};
          store.put(entry, p);
          written.set(p, e.sig);
          s.maybe.set(p, id);
        });
        drops.sort().reverse().forEach(function(p) { store.delete(p); });
      } catch (e) {
        failure = e;
        try {
          tx.abort();
        } catch (ignored) {
          fail(e);
        }
      }
    },
  },

  fc_web_setup__deps: ['$FCW', 'malloc', 'free'],
  fc_web_setup: function() {
    var c = FCW.canvasElement();
    if (!c) {
      console.error('farcorner: the page has no <canvas id="canvas">');
      return 0;
    }
    FCW.canvas = c;
    FCW.imageIds = new Map();
    FCW.textCache = new Map();
    FCW.clips = new Map();
    FCW.sources = new Map();
    try {
      FCW.offscreen = typeof OffscreenCanvas !== 'undefined' && !!new OffscreenCanvas(1, 1).getContext('2d');
    } catch (e) {
      FCW.offscreen = false;
    }
    FCW.placeCanvas(c);
    FCW.ctx = c.getContext('2d', {alpha: false});
    FCW.ctx.imageSmoothingEnabled = false;
    // Less motion when the page asks for it: told now, and again whenever it changes.
    if (window.matchMedia) {
      var less = window.matchMedia('(prefers-reduced-motion: reduce)');
      var tellMotion = function() { Module['_fc_web_reduced_motion'](less.matches ? 1 : 0); };
      tellMotion();
      if (less.addEventListener) less.addEventListener('change', tellMotion);
      else if (less.addListener) less.addListener(tellMotion);
    }
    var resized = function() {
      Module['_fc_web_resized']();
    };
    window.addEventListener('resize', resized);
    window.addEventListener('orientationchange', resized);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', resized);
    // Sound may start only from a gesture; the first one anywhere on the page unlocks it.
    ['touchstart', 'touchend', 'mousedown', 'keydown', 'pointerdown'].forEach(function(type) {
      document.addEventListener(type, FCW.unlock, {capture: true, passive: true});
    });
    c.addEventListener('contextmenu', function(e) { e.preventDefault(); });
    // A canvas whose context was lost comes back blank: the next frame is drawn whole.
    c.addEventListener('contextrestored', function() {
      FCW.lost = true;
      FCW.wake();
    });
    // A page going away may never run another task: a change still waiting starts its write now.
    window.addEventListener('pagehide', FCW.writeSaves);
    document.addEventListener('visibilitychange', function() {
      if (document.visibilityState === 'hidden') FCW.writeSaves();
    });
    Module['fcUnlockAudio'] = FCW.unlock;
    Module['fcTest'] = {
      texts: function() { return FCW.texts.slice(); },
      frames: function() { return FCW.frames; },
      // From now on every frame is also drawn whole apart and the two compared pixel by pixel:
      // {frames, partial: frames drawn in part, mismatches: [{frame, whole, rects, pixels, first}]}.
      checkFrames: function(on) {
        FCW.check = on ? {frames: 0, partial: 0, mismatches: []} : null;
      },
      frameChecks: function() {
        var k = FCW.check;
        return k ? {frames: k.frames, partial: k.partial, mismatches: k.mismatches.slice()} : null;
      },
      reducedMotion: function() { return !!Module['_fc_web_motion_reduced'](); },
      audio: function() {
        var m = FCW.music, c = m && FCW.clips.get(m.path);
        return {state: FCW.audio ? FCW.audio.state : 'none', music: !!(m && m.node), file: c ? c.from : null,
                playable: FCW.musicPlayable()};
      },
      locate: function(name) {
        var str = String(name), n = lengthBytesUTF8(str) + 1;
        var text = _malloc(n), out = _malloc(32);
        stringToUTF8(str, text, n);
        var found = Module['_fc_web_locate'](text, out);
        _free(text);
        var r = found ? {x: HEAPF64[out >> 3], y: HEAPF64[(out >> 3) + 1], w: HEAPF64[(out >> 3) + 2],
                         h: HEAPF64[(out >> 3) + 3]} : null;
        _free(out);
        return r;
      },
      cellToCss: function(x, y) {
        var out = _malloc(16);
        Module['_fc_web_cell'](x, y, out);
        var p = {x: HEAPF64[out >> 3], y: HEAPF64[(out >> 3) + 1]};
        _free(out);
        return p;
      },
    };
    return 1;
  },

  // out: backing width, height; CSS left, top, width, height; the pixel ratio in use.
  // Returns 1 when the backing size changed.
  fc_web_layout__deps: ['$FCW'],
  fc_web_layout: function(out) {
    var changed = FCW.measure();
    var i = out >> 3;
    HEAPF64[i] = FCW.canvas.width;
    HEAPF64[i + 1] = FCW.canvas.height;
    HEAPF64[i + 2] = FCW.cssRect.left;
    HEAPF64[i + 3] = FCW.cssRect.top;
    HEAPF64[i + 4] = FCW.cssRect.width;
    HEAPF64[i + 5] = FCW.cssRect.height;
    HEAPF64[i + 6] = FCW.dpr;
    return changed ? 1 : 0;
  },

  // Decodes every picture under `dir` with the browser, then calls fc_web_ready.
  fc_web_decode_pictures__deps: ['$FCW'],
  fc_web_decode_pictures: function(dirPtr) {
    var dir = UTF8ToString(dirPtr);
    var files = [];
    var walk = function(d) {
      var names;
      try {
        names = FS.readdir(d);
      } catch (e) {
        return;
      }
      names.forEach(function(n) {
        if (n === '.' || n === '..') return;
        var p = d + '/' + n;
        var st = FS.stat(p);
        if (FS.isDir(st.mode)) walk(p);
        else if (/\.png$/i.test(n)) files.push(p);
      });
    };
    walk(dir);
    var decode = function(p) {
      var bytes = FS.readFile(p);
      var blob = new Blob([bytes], {type: 'image/png'});
      var made;
      if (typeof createImageBitmap === 'function') {
        made = createImageBitmap(blob);
      } else {
        made = new Promise(function(ok, no) {
          var img = new Image();
          var url = URL.createObjectURL(blob);
          img.onload = function() { URL.revokeObjectURL(url); ok(img); };
          img.onerror = function() { URL.revokeObjectURL(url); no(); };
          img.src = url;
        });
      }
      return made.then(function(bm) {
        FCW.imageIds.set(p, FCW.images.length);
        FCW.images.push({bitmap: bm, w: bm.width, h: bm.height, tinted: new Map()});
      }, function() {
        console.warn('farcorner: picture ' + p + ' cannot be decoded');
      });
    };
    Promise.all(files.map(decode)).then(function() {
      Module['_fc_web_ready']();
    });
  },

  // The decoded picture of that file: its id, or -1. w and h go to out[0], out[1].
  fc_web_picture__deps: ['$FCW'],
  fc_web_picture: function(pathPtr, out) {
    var id = FCW.imageIds.get(UTF8ToString(pathPtr));
    if (id === undefined) return -1;
    HEAP32[out >> 2] = FCW.images[id].w;
    HEAP32[(out >> 2) + 1] = FCW.images[id].h;
    return id;
  },

  fc_web_begin_frame__deps: ['$FCW'],
  fc_web_begin_frame: function() {
    FCW.nextTexts = [];
    FCW.resetState(FCW.ctx);
    var lost = FCW.lost;
    FCW.lost = false;
    return lost ? 1 : 0;
  },

  fc_web_end_frame__deps: ['$FCW'],
  fc_web_end_frame: function() {
    FCW.texts = FCW.nextTexts;
    FCW.nextTexts = [];
    FCW.frames++;
    if (FCW.frames === 1) {
      Module['fcReady'] = true;
      if (Module['setStatus']) Module['setStatus']('');
      if (typeof Module['onFcReady'] === 'function') Module['onFcReady']();
    }
  },

  fc_web_clip__deps: ['$FCW'],
  fc_web_clip: function(x, y, w, h) {
    var c = FCW.ctx;
    c.save();
    c.beginPath();
    c.rect(x, y, w, h);
    c.clip();
  },

  fc_web_unclip__deps: ['$FCW'],
  fc_web_unclip: function() {
    FCW.ctx.restore();
  },

  fc_web_fill__deps: ['$FCW'],
  fc_web_fill: function(x, y, w, h, r, g, b, a) {
    var c = FCW.ctx;
    c.globalAlpha = 1;
    c.fillStyle = 'rgba(' + r + ',' + g + ',' + b + ',' + a + ')';
    c.fillRect(x, y, w, h);
  },

  // Part of picture `id` onto the canvas, multiplied by the colour (bytes) at alpha a (0-1).
  fc_web_blit__deps: ['$FCW'],
  fc_web_blit: function(id, sx, sy, sw, sh, dx, dy, dw, dh, r, g, b, a) {
    var img = FCW.images[id];
    if (!img || a <= 0) return;
    var src = (r === 255 && g === 255 && b === 255) ? img.bitmap : FCW.tinted(img, r, g, b);
    var c = FCW.ctx;
    c.globalAlpha = a;
    c.drawImage(src, sx, sy, sw, sh, dx, dy, dw, dh);
    c.globalAlpha = 1;
  },

  // `bytes` of UTF-8 set in the box x, y, w, h (canvas pixels): wrapped to w when w >= 1, lines and
  // block aligned (0 left, 1 centre, 2 right), the block centred vertically.
  fc_web_text__deps: ['$FCW'],
  fc_web_text: function(textPtr, bytes, px, bold, outline, align, x, y, w, h, r, g, b, a) {
    if (a <= 0 || px < 1) return;
    var t = FCW.placeText(textPtr, bytes, px, bold, outline, align, x, y, w, h, r, g, b);
    var c = FCW.ctx;
    c.globalAlpha = a;
    c.drawImage(t.e.canvas, t.x, t.y);
    c.globalAlpha = 1;
  },

  fc_web_text_ink__deps: ['$FCW'],
  fc_web_text_ink: function(textPtr, bytes, px, bold, outline, align, x, y, w, h, r, g, b, out) {
    if (px < 1) return 0;
    var t = FCW.placeText(textPtr, bytes, px, bold, outline, align, x, y, w, h, r, g, b);
    var i = out >> 3;
    HEAPF64[i] = t.x;
    HEAPF64[i + 1] = t.y;
    HEAPF64[i + 2] = t.e.canvas.width;
    HEAPF64[i + 3] = t.e.canvas.height;
    return 1;
  },

  fc_web_note_text__deps: ['$FCW'],
  fc_web_note_text: function(textPtr, bytes, x, y, w, h) {
    var d = FCW.dpr;
    var o = FCW.cssRect;
    FCW.nextTexts.push({text: UTF8ToString(textPtr, bytes), x: o.left + x / d, y: o.top + y / d, w: w / d, h: h / d});
  },

  fc_web_checking_frames__deps: ['$FCW'],
  fc_web_checking_frames: function() {
    return FCW.check ? 1 : 0;
  },

  fc_web_check_begin__deps: ['$FCW'],
  fc_web_check_begin: function() {
    FCW.checkBegin();
  },

  fc_web_check_end__deps: ['$FCW'],
  fc_web_check_end: function(whole, rects) {
    FCW.checkEnd(whole, rects);
  },

  // The next frame in `seconds`: 0 at the next animation frame, Infinity never (until input).
  fc_web_schedule__deps: ['$FCW'],
  fc_web_schedule: function(seconds) {
    if (FCW.timer) {
      clearTimeout(FCW.timer);
      FCW.timer = 0;
    }
    if (seconds <= 0) {
      FCW.requestFrame();
    } else if (isFinite(seconds)) {
      FCW.timer = setTimeout(function() {
        FCW.timer = 0;
        FCW.requestFrame();
      }, Math.ceil(seconds * 1000));
    }
  },

  fc_web_wake__deps: ['$FCW'],
  fc_web_wake: function() {
    FCW.wake();
  },

  // The clipboard answers later (or never where it is refused): the game says it is copied
  // only once the page's promise is kept. A share of a run with its replay gets its link from
  // the page (Module.fcShareLink(text, bytes, file) -> a promise of the text to copy): written as a
  // ClipboardItem of that promise where there is one, so the tap's permission to copy holds
  // while it is made.
  fc_web_copy_text: function(text, id, replay) {
    var s = UTF8ToString(text), file = replay ? UTF8ToString(replay) : '';
    var answer = function(ok) { Module['_fc_web_copied'](id, ok ? 1 : 0); };
    var later = function() { setTimeout(function() { answer(false); }, 0); };
    var made = null;
    if (file && typeof Module['fcShareLink'] === 'function') {
      try {
        made = Promise.resolve(Module['fcShareLink'](s, FS.readFile(file), file)).catch(function() { return s; });
      } catch (e) {
        made = null;  // no file to carry: the link alone
      }
    }
    try {
      if (!navigator.clipboard || !navigator.clipboard.writeText) {
        return later();
      }
      if (!made) {
        navigator.clipboard.writeText(s).then(function() { answer(true); }, function() { answer(false); });
        return;
      }
      var wrote;
      if (typeof ClipboardItem === 'function' && navigator.clipboard.write) {
        var blob = made.then(function(t) { return new Blob([t], {type: 'text/plain'}); });
        wrote = navigator.clipboard.write([new ClipboardItem({'text/plain': blob})]).catch(function() {
          return made.then(function(t) { return navigator.clipboard.writeText(t); });
        });
      } else {
        wrote = made.then(function(t) { return navigator.clipboard.writeText(t); });
      }
      wrote.then(function() { answer(true); }, function() { answer(false); });
    } catch (e) {
      later();
    }
  },

  // The page's replay calls: what it does with them is its own (shell.html).
  fc_web_replay_refused: function(why) {
    var s = UTF8ToString(why);
    if (typeof Module['fcReplayRefused'] === 'function') Module['fcReplayRefused'](s);
    else console.error('farcorner: ' + s);
  },

  fc_web_leave_replay: function() {
    if (typeof Module['fcLeaveReplay'] === 'function') Module['fcLeaveReplay']();
  },

  fc_web_watch_replay: function(path) {
    if (typeof Module['fcWatchReplay'] === 'function') Module['fcWatchReplay'](UTF8ToString(path));
  },

  fc_web_page_address: function(buf, cap) {
    var s = location.origin + location.pathname;
    stringToUTF8(s, buf, cap);
    return lengthBytesUTF8(s);
  },

  fc_web_page_hidden: function() {
    return document.visibilityState === 'hidden' ? 1 : 0;
  },

  // 1 when the save folder's database was opened and read at the start, 0 when the storage
  // refused (nothing written this visit will last).
  fc_web_saves_open__deps: ['$FCW'],
  fc_web_saves_open: function() {
    FCW.savesOpened();
    return FCW.saves.db ? 1 : 0;
  },

  fc_web_keep_saves__deps: ['$FCW'],
  fc_web_keep_saves: function(change) {
    FCW.keepSaves(change);
  },

  // ---- sound, for the WebAudio device ----
  // A looping Play is the music (one at a time, the newest replaces it); a non-looping Play is
  // the source's own sound, which replaces the one before; one-shots overlap.
  fc_audio_play__deps: ['$FCW'],
  fc_audio_play: function(id, pathPtr, volume, loop) {
    var path = UTF8ToString(pathPtr);
    var s = FCW.source(id);
    if (!s) return;
    s.gain.gain.value = volume;
    FCW.halt(s.own);
    s.own = null;
    if (loop) {
      if (FCW.music) FCW.halt(FCW.music.node);
      var m = {source: id, node: null, path: path};
      FCW.music = m;
      FCW.clip(path, function(buffer) {
        FCW.musicDecoded(true);
        if (FCW.music === m) m.node = FCW.start(s, buffer, true, 1);
      }, function() { FCW.musicDecoded(false); });
      return;
    }
    if (FCW.music && FCW.music.source === id) {
      FCW.halt(FCW.music.node);
      FCW.music = null;
    }
    var token = {};
    s.own = token;
    FCW.clip(path, function(buffer) {
      if (s.own === token) s.own = FCW.start(s, buffer, false, 1);
    });
  },

  fc_audio_oneshot__deps: ['$FCW'],
  fc_audio_oneshot: function(id, pathPtr, volume) {
    var path = UTF8ToString(pathPtr);
    var s = FCW.source(id);
    if (!s) return;
    var asked = performance.now();
    FCW.clip(path, function(buffer) {
      // A sound decoded too late for its moment is left out.
      if (performance.now() - asked < 300) FCW.start(s, buffer, false, volume);
    });
  },

  fc_audio_stop__deps: ['$FCW'],
  fc_audio_stop: function(id) {
    var s = FCW.sources.get(id);
    if (FCW.music && FCW.music.source === id) {
      FCW.halt(FCW.music.node);
      FCW.music = null;
    }
    if (s) {
      if (s.own && s.own.stop) FCW.halt(s.own);
      s.own = null;
    }
  },

  fc_audio_volume__deps: ['$FCW'],
  fc_audio_volume: function(id, volume) {
    var s = FCW.source(id);
    if (s) s.gain.gain.value = volume;
  },

  // 0 once the music is known not to be heard: no WebAudio, no file of it decodes, or the
  // context does not run though a gesture asked it to.
  fc_audio_music_playable__deps: ['$FCW'],
  fc_audio_music_playable: function() {
    return FCW.musicPlayable() ? 1 : 0;
  },

  fc_audio_pause__deps: ['$FCW'],
  fc_audio_pause: function(paused, hidden) {
    FCW.audioPaused = !!paused;
    FCW.audioHidden = !!hidden;
    FCW.applyPause();
  },
};

autoAddDeps(LibraryFarCorner, '$FCW');
mergeInto(LibraryManager.library, LibraryFarCorner);
