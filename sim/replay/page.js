(function () {
  'use strict';
  var SVG = 'http://www.w3.org/2000/svg';
  // What the page has done, for people and for tests that read the page.
  var S = { loaded: false, frames: 0, drawn: 0, distinct: 0, frame: -1, ended: false, errors: [],
            firstDrawMs: null, ms: { script: Math.round(performance.now()) }, shapes: 0, items: 0, events: 0, mapPaths: 0, plots: 0, problem: null };
  function $(id) { return document.getElementById(id); }
  function status() { var el = $('vx-status'); if (el) el.textContent = JSON.stringify(S); }
  function problem(msg) {
    S.problem = msg;
    var p = $('vx-problem');
    p.textContent = msg;
    p.hidden = false;
    status();
  }
  window.addEventListener('error', function (e) {
    S.errors.push(String(e.message || e));
    problem('A script error stopped the replay: ' + (e.message || e));
  });
  window.addEventListener('unhandledrejection', function (e) {
    S.errors.push(String(e.reason));
    problem('A script error stopped the replay: ' + e.reason);
  });
  function el(tag, attrs, parent) {
    var e = document.createElementNS(SVG, tag);
    for (var k in attrs) e.setAttribute(k, attrs[k]);
    if (parent) parent.appendChild(e);
    return e;
  }
  function fmt(v, d) { return v === null || v === undefined || !isFinite(v) ? '-' : Number(v).toFixed(d); }

  // ---- Reading and checking the recording --------------------------------------------------
  function isInt(v) { return typeof v === 'number' && Math.floor(v) === v; }
  function check(r) {
    if (!r || typeof r !== 'object' || Array.isArray(r)) return 'it is not a recording object';
    if (r.format !== 'vantorex-replay') return 'it is not a replay recording (format "' + r.format + '")';
    if (r.version !== 2) return 'its version ' + r.version + ' is not one this page reads (2)';
    if (r.end !== true) return 'it does not end where a whole recording ends';
    if (!isInt(r.frames) || r.frames < 1) return 'it holds no frames';
    var n = r.frames, i, k;
    if (!Array.isArray(r.scene) || r.scene.length !== n) return 'it has ' + (r.scene ? r.scene.length : 0) + ' screens for ' + n + ' frames';
    if (!Array.isArray(r.items) || !Array.isArray(r.styles) || !Array.isArray(r.texts)) return 'its drawing tables are missing';
    var sizes = [5, 3, -1, 2];
    for (i = 0; i < r.items.length; ++i) {
      var it = r.items[i];
      if (!Array.isArray(it) || !isInt(it[0]) || it[0] < 0 || it[0] > 3) return 'drawing ' + i + ' is of no known kind';
      if (!isInt(it[1]) || it[1] < 0 || it[1] >= r.styles.length) return 'drawing ' + i + ' has no style';
      var at = it[0] === 3 ? 3 : 2;
      if (it[0] === 3 && (!isInt(it[2]) || it[2] < 0 || it[2] >= r.texts.length)) return 'drawing ' + i + ' has no text';
      var want = sizes[it[0]];
      if (want < 0 ? (it.length - at < 4 || (it.length - at) % 2) : it.length - at !== want) return 'drawing ' + i + ' has the wrong number of values';
      for (k = at; k < it.length; ++k) if (typeof it[k] !== 'number') return 'drawing ' + i + ' has a value that is not a number';
    }
    for (i = 0; i < r.styles.length; ++i)
      if (!Array.isArray(r.styles[i]) || r.styles[i].length % 2) return 'style ' + i + ' is malformed';
    for (k = 0; k < n; ++k) {
      var s = r.scene[k];
      if (!Array.isArray(s)) return 'the screen of frame ' + k + ' is missing';
      for (i = 0; i < s.length; ++i) {
        var v = s[i];
        if (!isInt(v) || Math.abs(v) >= r.items.length || (v < 0 && (i === 0 || s[i - 1] < 0 || -v <= s[i - 1])))
          return 'the screen of frame ' + k + ' refers to a drawing that is not there';
      }
    }
    if (r.events !== undefined) {
      if (!Array.isArray(r.events)) return 'its events are not a list';
      for (i = 0; i < r.events.length; ++i) {
        var e = r.events[i];
        if (!Array.isArray(e) || !isInt(e[0]) || e[0] < 0 || typeof e[1] !== 'string' || typeof e[2] !== 'string')
          return 'event ' + i + ' is malformed';
      }
    }
    return null;
  }
  // A per-frame column, or a column of nulls where the recording does not have it.
  var missing = [];
  function column(obj, name, where, n) {
    var c = obj && obj[name];
    if (Array.isArray(c)) {
      // [value, frames] stands for the value repeated over that many frames.
      var out = [];
      for (var j = 0; j < c.length && out.length <= n; ++j) {
        var v = c[j];
        if (Array.isArray(v) && v.length === 2 && isInt(v[1]) && v[1] > 0 && v[1] <= n) {
          for (var r = 0; r < v[1]; ++r) out.push(v[0]);
        } else if (v === null || typeof v === 'number') {
          out.push(v);
        } else {
          out = null;
          break;
        }
      }
      if (out && out.length === n) return out;
    }
    missing.push(where + name);
    var z = new Array(n);
    for (var i = 0; i < n; ++i) z[i] = null;
    return z;
  }

  var R, N, T, P = {}, CAM = {}, STATE = {}, ENT = [], frame = -1;
  function load() {
    var node = $('vx-rec');
    if (!node) return problem('This page holds no recording: the file was cut off before it. Write it again with: vantorex-sim SCENARIO --html FILE.html');
    S.ms.ready = Math.round(performance.now());
    var text = node.textContent, want = parseInt(node.getAttribute('data-length'), 10);
    if (isFinite(want) && text.length < want)
      return problem('The recording in this page is truncated: it holds ' + text.length + ' of its ' + want +
                     ' characters. Write the page again with: vantorex-sim SCENARIO --html FILE.html');
    var rec;
    try { rec = JSON.parse(text); } catch (e) {
      return problem('The recording in this page is damaged: it is not valid JSON (' + e.message + ').');
    }
    S.ms.parsed = Math.round(performance.now());
    var why = check(rec);
    if (why) return problem('The recording in this page is malformed: ' + why + '.');
    R = rec; N = R.frames;
    var ft = typeof R.frameTime === 'number' && R.frameTime > 0 ? R.frameTime : 0.016;
    T = column(R, 'time', '', N).map(function (v, i) { return v === null ? i * ft : v; });
    R.natives = column(R, 'natives', '', N);
    R.pluginMs = column(R, 'pluginMs', '', N);
    ['x', 'y', 'z', 'height', 'speed', 'health', 'maxHealth'].forEach(function (c) { P[c] = column(R.player, c, 'player.', N); });
    ['x', 'y'].forEach(function (c) { CAM[c] = column(R.camera, c, 'camera.', N); });
    ['power', 'flying', 'stack', 'mode'].forEach(function (c) { STATE[c] = column(R, c, '', N); });
    R.modes = Array.isArray(R.modes) ? R.modes : [];
    R.fates = Array.isArray(R.fates) ? R.fates : [];
    (Array.isArray(R.entities) ? R.entities : []).forEach(function (e, i) {
      if (!e || typeof e !== 'object') return;
      ENT.push({ handle: e.handle, kind: e.kind === 'wagon' ? 'wagon' : 'ped', x: column(e, 'x', 'entity ' + i + '.', N),
                 y: column(e, 'y', 'entity ' + i + '.', N), health: column(e, 'health', 'entity ' + i + '.', N),
                 fate: column(e, 'fate', 'entity ' + i + '.', N) });
    });
    R.events = Array.isArray(R.events) ? R.events.filter(function (e) { return e[0] < N; }) : [];
    R.boxes = Array.isArray(R.boxes) ? R.boxes : [];
    S.frames = N;
    S.items = R.items.length;
    S.events = R.events.length;
    S.loaded = true;
    return true;
  }

  // ---- The screen ------------------------------------------------------------------------
  var screen, cache = [], drawnSet = {};
  // The element of drawing id, made once; a second use in the same frame gets a copy.
  function item(id) {
    var c = cache[id];
    if (c) return c.parentNode ? c.cloneNode(true) : c;
    var it = R.items[id], kind = it[0], st = R.styles[it[1]], e, v;
    if (kind === 0) {
      e = el('rect', { x: it[2], y: it[3], width: Math.max(0, it[4]), height: Math.max(0, it[5]) });
      if (it[6]) e.setAttribute('rx', it[6]);
    } else if (kind === 1) {
      e = el('circle', { cx: it[2], cy: it[3], r: Math.max(0, it[4]) });
    } else if (kind === 2) {
      v = 'M' + it[2] + ' ' + it[3];
      for (var i = 4; i + 1 < it.length; i += 2) v += ' L' + it[i] + ' ' + it[i + 1];
      e = el('path', { d: v });
    } else {
      e = el('text', { x: it[3], y: it[4] });
      e.textContent = R.texts[it[2]];
    }
    for (var k = 0; k + 1 < st.length; k += 2) {
      if (st[k] === 'xml:space') e.style.whiteSpace = 'pre';
      else e.setAttribute(st[k], st[k + 1]);
    }
    cache[id] = e;
    return e;
  }
  function drawScreen(k) {
    // Cleared first, so the cached elements are free to go into the new frame.
    while (screen.firstChild) screen.removeChild(screen.firstChild);
    var runs = R.scene[k], frag = document.createDocumentFragment(), last = -1;
    for (var i = 0; i < runs.length; ++i) {
      var v = runs[i];
      if (v >= 0) { frag.appendChild(item(v)); last = v; }
      else for (var j = last + 1; j <= -v; ++j) frag.appendChild(item(j));
    }
    screen.appendChild(frag);
    S.shapes = screen.childNodes.length;
  }

  // ---- The map -----------------------------------------------------------------------------
  var MODE_COLOURS = { GROUND: '#c49a63', FLIGHT: '#4aa3ff', HOVER: '#5fd38d', BOOST: '#ff5b5b' };
  var FATE_COLOURS = { standing: '#fc4', held: '#fa5', thrown: '#e6f', frozen: '#7df', dead: '#888', gone: '#555' };
  var map, mapNow, mapX, mapY, mapScale, mapW;
  function modeName(k) { var m = STATE.mode[k]; return m === null ? null : R.modes[m] || null; }
  function buildMap() {
    map = $('vx-map');
    var xs = [], ys = [], i, k;
    function add(x, y) { if (x !== null && y !== null && isFinite(x) && isFinite(y)) { xs.push(x); ys.push(y); } }
    for (k = 0; k < N; ++k) add(P.x[k], P.y[k]);
    ENT.forEach(function (e) { for (var k = 0; k < N; ++k) add(e.x[k], e.y[k]); });
    R.boxes.forEach(function (b) { add(b[0], b[1]); add(b[2], b[3]); });
    if (!xs.length) { add(0, 0); missing.push('positions'); }
    // A loop, not Math.min.apply: a long run has more positions than a call may take arguments.
    var x0 = xs[0], x1 = xs[0], y0 = ys[0], y1 = ys[0];
    for (i = 1; i < xs.length; ++i) {
      x0 = Math.min(x0, xs[i]); x1 = Math.max(x1, xs[i]); y0 = Math.min(y0, ys[i]); y1 = Math.max(y1, ys[i]);
    }
    // 400 px wide, as tall as the run needs (160 to 400 px), 20 m across at least, one scale.
    var sx = Math.max(x1 - x0, 20), sy = Math.max(y1 - y0, 20), cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    var W = 400, H = Math.round(Math.max(160, Math.min(400, W * sy / sx))), m = 24;
    mapScale = Math.min((W - 2 * m) / sx, (H - 2 * m) / sy);
    mapW = W;
    map.setAttribute('viewBox', '0 0 ' + W + ' ' + H);
    map.style.aspectRatio = W + ' / ' + H;
    mapX = function (x) { return W / 2 + (x - cx) * mapScale; };
    mapY = function (y) { return H / 2 - (y - cy) * mapScale; };
    // A 10 m grid (50 m, 250 m where the run is large).
    var span = Math.max(W, H) / mapScale, step = span > 1500 ? 250 : span > 300 ? 50 : 10;
    var g = el('g', { stroke: '#2b3d2d', 'stroke-width': 1 }, map);
    for (var gx = Math.ceil((cx - W / 2 / mapScale) / step) * step; gx <= cx + W / 2 / mapScale; gx += step)
      el('line', { x1: mapX(gx), y1: 0, x2: mapX(gx), y2: H }, g);
    for (var gy = Math.ceil((cy - H / 2 / mapScale) / step) * step; gy <= cy + H / 2 / mapScale; gy += step)
      el('line', { x1: 0, y1: mapY(gy), x2: W, y2: mapY(gy) }, g);
    el('text', { x: 6, y: H - 6, fill: '#7d917f', 'font-size': 10, 'font-family': 'monospace' }, map).textContent =
      'grid ' + step + ' m, north up';
    R.boxes.forEach(function (b) {
      el('rect', { x: mapX(b[0]), y: mapY(b[3]), width: (b[2] - b[0]) * mapScale, height: (b[3] - b[1]) * mapScale,
                   fill: '#556', 'fill-opacity': 0.8 }, map);
    });
    // Other entities' tracks, faint.
    ENT.forEach(function (e) {
      var d = '';
      for (var k = 0; k < N; ++k) if (e.x[k] !== null && e.y[k] !== null)
        d += (d ? ' L' : 'M') + mapX(e.x[k]).toFixed(1) + ' ' + mapY(e.y[k]).toFixed(1);
      if (d) el('path', { d: d, stroke: '#bba', 'stroke-opacity': 0.35, 'stroke-width': 1, fill: 'none' }, map);
    });
    // The player's path, one polyline per stretch in one mode.
    var d = '', cur, start = true;
    function flush() {
      if (!d) return;
      el('path', { d: d, stroke: MODE_COLOURS[cur] || '#aaa', 'stroke-width': 2.5, fill: 'none',
                   'stroke-linejoin': 'round', 'stroke-linecap': 'round', 'data-mode': cur || 'unknown' }, map);
      S.mapPaths++;
    }
    var px = null, py = null;
    for (k = 0; k < N; ++k) {
      if (P.x[k] === null || P.y[k] === null) { flush(); d = ''; px = null; continue; }
      var m = modeName(k), x = mapX(P.x[k]).toFixed(1), y = mapY(P.y[k]).toFixed(1);
      if (m !== cur || start) { flush(); d = px !== null ? 'M' + px + ' ' + py + ' L' + x + ' ' + y : 'M' + x + ' ' + y; cur = m; start = false; }
      else d += ' L' + x + ' ' + y;
      px = x; py = y;
    }
    flush();
    mapNow = el('g', {}, map);
    var legend = $('vx-legend'), html = '';
    for (var name in MODE_COLOURS) html += '<span><i style="background:' + MODE_COLOURS[name] + '"></i>' + name.toLowerCase() + '</span>';
    for (var f in FATE_COLOURS) html += '<span><b style="background:' + FATE_COLOURS[f] + '"></b>' + f + '</span>';
    html += '<span><i style="background:#7cf"></i>camera</span>';
    legend.innerHTML = html;
  }
  function fateOf(e, k) { var f = e.fate[k]; return f === null ? 'standing' : R.fates[f] || 'standing'; }
  function drawMap(k) {
    while (mapNow.firstChild) mapNow.removeChild(mapNow.firstChild);
    var labels = [];
    // Only the six entities nearest the player, within 60 m, are named: the run may span
    // hundreds of metres, and the names of a whole crowd would pile up over the map.
    var named = {}, near = [];
    if (P.x[k] !== null && P.y[k] !== null)
      ENT.forEach(function (e) {
        if (e.x[k] === null || e.y[k] === null) return;
        var d = Math.hypot(e.x[k] - P.x[k], e.y[k] - P.y[k]);
        if (d <= 60) near.push([d, e.handle]);
      });
    near.sort(function (a, b) { return a[0] - b[0]; });
    near.slice(0, 6).forEach(function (n) { named[n[1]] = true; });
    ENT.forEach(function (e) {
      if (e.x[k] === null || e.y[k] === null) return;
      var f = fateOf(e, k), x = mapX(e.x[k]), y = mapY(e.y[k]), c = FATE_COLOURS[f] || '#fc4';
      if (e.kind === 'wagon') el('rect', { x: x - 5, y: y - 4, width: 10, height: 8, fill: c, stroke: '#c96', 'stroke-width': 1.5 }, mapNow);
      else el('circle', { cx: x, cy: y, r: 4.5, fill: c, stroke: '#222', 'stroke-width': 1 }, mapNow);
      if (f === 'dead') el('path', { d: 'M' + (x - 4) + ' ' + (y - 4) + ' L' + (x + 4) + ' ' + (y + 4) + ' M' + (x + 4) + ' ' + (y - 4) + ' L' + (x - 4) + ' ' + (y + 4), stroke: '#222', 'stroke-width': 1.5 }, mapNow);
      if (!named[e.handle]) return;
      // Labels of entities close together go one under the other. Whole pixels, so that a label
      // moved 10 below another is exactly 10 from it (a fraction could round to just under 10
      // and move it for ever).
      var right = x > mapW - 90, ly = Math.round(y + 3);
      for (var i = 0; i < labels.length; ++i)
        if (Math.abs(labels[i][0] - x) < 70 && Math.abs(labels[i][1] - ly) < 10) { ly = labels[i][1] + 10; i = -1; }
      labels.push([x, ly]);
      el('text', { x: right ? x - 7 : x + 7, y: ly, fill: '#dde', 'font-size': 9, 'font-family': 'sans-serif',
                   'text-anchor': right ? 'end' : 'start' }, mapNow).textContent =
        e.kind + ' ' + e.handle + (f !== 'standing' ? ', ' + f : '');
    });
    if (P.x[k] === null || P.y[k] === null) return;
    var x = mapX(P.x[k]), y = mapY(P.y[k]), cx = CAM.x[k], cy = CAM.y[k];
    if (cx !== null && cy !== null) el('line', { x1: x, y1: y, x2: x + cx * 28, y2: y - cy * 28, stroke: '#7cf', 'stroke-width': 2.5, 'stroke-linecap': 'round' }, mapNow);
    el('circle', { cx: x, cy: y, r: 5.5, fill: '#e33', stroke: '#fff', 'stroke-width': 1.5 }, mapNow);
  }

  // ---- Plots -------------------------------------------------------------------------------
  var KIND_COLOURS = { power: '#ffd54a', mode: '#4aa3ff', lock: '#7fe0e0', message: '#c9c9c9', sound: '#8fd18f', effect: '#ff9b4a',
                       hit: '#ff6b6b', kill: '#ff2d2d', fate: '#e6f', file: '#b39ddb', key: '#6c7a89', note: '#9aa',
                       other: '#999' };
  var plots = [], hidden = {};
  function buildPlots() {
    var defs = [
      ['height above the ground', 'm', P.height, 1],
      ['speed', 'm/s', P.speed, 1],
      ['health', '', P.health, 0],
      ['speed stack', '', STATE.stack, 2],
      ['natives per frame', '', R.natives, 0],
      ['plugin time per frame', 'ms', R.pluginMs, 3]
    ];
    var box = $('vx-plots'), W = 1000, H = 58;
    defs.forEach(function (d) {
      var vals = d[2], lo = Infinity, hi = -Infinity, k;
      for (k = 0; k < N; ++k) if (vals[k] !== null && isFinite(vals[k])) { lo = Math.min(lo, vals[k]); hi = Math.max(hi, vals[k]); }
      var row = document.createElement('div');
      row.className = 'plot';
      var label = document.createElement('div');
      label.className = 'label';
      label.textContent = d[0] + (d[1] ? ' (' + d[1] + ')' : '');
      var now = document.createElement('span');
      label.appendChild(now);
      row.appendChild(label);
      var svg = el('svg', { viewBox: '0 0 ' + W + ' ' + H, preserveAspectRatio: 'none' });
      row.appendChild(svg);
      box.appendChild(row);
      if (lo === Infinity) {
        el('text', { x: 8, y: 34, fill: '#778', 'font-size': 14 }, svg).textContent = 'not in this recording';
        lo = 0; hi = 1;
      } else {
        if (lo > 0 && lo < hi * 0.5) lo = 0;
        if (hi - lo < 1e-6) { hi = lo + 1; }
        var pad = (hi - lo) * 0.08, a = lo - pad, b = hi + pad, pts = [];
        // At most the lowest and the highest value of each of the plot's 1000 columns.
        function point(k) { pts.push((k * W / Math.max(1, N - 1)).toFixed(1) + ',' + (H - (vals[k] - a) / (b - a) * H).toFixed(1)); }
        for (var c0 = 0; c0 < N;) {
          var c1 = Math.max(c0 + 1, Math.ceil((Math.floor(c0 * W / N) + 1) * N / W)), kl = -1, kh = -1;
          for (k = c0; k < c1 && k < N; ++k) {
            if (vals[k] === null || !isFinite(vals[k])) continue;
            if (kl < 0 || vals[k] < vals[kl]) kl = k;
            if (kh < 0 || vals[k] > vals[kh]) kh = k;
          }
          if (kl >= 0) { point(Math.min(kl, kh)); if (kh !== kl) point(Math.max(kl, kh)); }
          c0 = c1;
        }
        pts = pts.join(' ');
        el('polyline', { points: pts, fill: 'none', stroke: '#9fd0ff', 'stroke-width': 1.3, 'vector-effect': 'non-scaling-stroke' }, svg);
        el('text', { x: 4, y: 11, fill: '#667', 'font-size': 10 }, svg).textContent = fmt(hi, d[3]);
        el('text', { x: 4, y: H - 3, fill: '#667', 'font-size': 10 }, svg).textContent = fmt(lo, d[3]);
      }
      // The events' marks: one path of short ticks per kind.
      var marks = el('g', {}, svg), ticks = {};
      R.events.forEach(function (e) {
        ticks[e[1]] = (ticks[e[1]] || '') + 'M' + (e[0] * W / Math.max(1, N - 1)).toFixed(1) + ' 0 V7 ';
      });
      Object.keys(ticks).forEach(function (kind) {
        el('path', { d: ticks[kind], stroke: KIND_COLOURS[kind] || '#999', 'stroke-width': 2,
                     'vector-effect': 'non-scaling-stroke', 'data-kind': kind }, marks);
      });
      var cursor = el('line', { x1: 0, y1: 0, x2: 0, y2: H, stroke: '#fff', 'stroke-width': 1, 'vector-effect': 'non-scaling-stroke' }, svg);
      plots.push({ vals: vals, now: now, cursor: cursor, digits: d[3], marks: marks, unit: d[1] });
      function seekAt(ev) {
        var r = svg.getBoundingClientRect();
        pause();
        show(Math.round((ev.clientX - r.left) / r.width * (N - 1)));
      }
      svg.addEventListener('mousedown', function (ev) {
        seekAt(ev);
        function move(m) { seekAt(m); }
        function up() { window.removeEventListener('mousemove', move); window.removeEventListener('mouseup', up); }
        window.addEventListener('mousemove', move);
        window.addEventListener('mouseup', up);
      });
    });
    S.plots = plots.length;
  }
  function drawPlots(k) {
    var x = k * 1000 / Math.max(1, N - 1);
    plots.forEach(function (p) {
      p.cursor.setAttribute('x1', x);
      p.cursor.setAttribute('x2', x);
      p.now.textContent = fmt(p.vals[k], p.digits) + (p.unit ? ' ' + p.unit : '');
    });
  }

  // ---- Events ------------------------------------------------------------------------------
  var items = [];
  function buildEvents() {
    var list = $('vx-events'), filters = $('vx-filters'), kinds = {};
    R.events.forEach(function (e, i) {
      kinds[e[1]] = (kinds[e[1]] || 0) + 1;
      var li = document.createElement('li');
      li.className = '';
      li.style.borderLeftColor = KIND_COLOURS[e[1]] || '#999';
      var t = document.createElement('span');
      t.className = 't';
      t.textContent = fmt(T[e[0]], 3) + ' s  #' + e[0];
      li.appendChild(t);
      li.appendChild(document.createTextNode('[' + e[1] + '] ' + e[2]));
      li.setAttribute('data-kind', e[1]);
      li.addEventListener('click', function () { pause(); show(e[0]); });
      list.appendChild(li);
      items.push({ li: li, frame: e[0], kind: e[1] });
    });
    Object.keys(kinds).forEach(function (kind) {
      var lab = document.createElement('label'), box = document.createElement('input');
      box.type = 'checkbox';
      box.checked = true;
      box.addEventListener('change', function () {
        hidden[kind] = !box.checked;
        items.forEach(function (it) { if (it.kind === kind) it.li.style.display = box.checked ? '' : 'none'; });
        plots.forEach(function (p) {
          Array.prototype.forEach.call(p.marks.childNodes, function (m) {
            if (m.getAttribute('data-kind') === kind) m.style.display = box.checked ? '' : 'none';
          });
        });
      });
      lab.appendChild(box);
      lab.appendChild(document.createTextNode(' ' + kind + ' (' + kinds[kind] + ')'));
      lab.style.color = KIND_COLOURS[kind] || '#999';
      filters.appendChild(lab);
    });
  }
  var lastNow = null;
  function drawEvents(k) {
    var now = null;
    items.forEach(function (it) {
      var past = it.frame <= k;
      it.li.classList.toggle('past', past);
      it.li.classList.remove('now');
      if (past && !hidden[it.kind]) now = it;
    });
    if (now) {
      now.li.classList.add('now');
      if (now !== lastNow) {
        var list = $('vx-events');
        list.scrollTop = now.li.offsetTop - list.offsetTop - list.clientHeight / 2;
      }
    }
    lastNow = now;
  }

  // ---- Playing -----------------------------------------------------------------------------
  var playing = false, speed = 1, clock = 0, wall = 0;
  function frameAt(t) {
    var lo = 0, hi = N - 1;
    while (lo < hi) { var mid = (lo + hi + 1) >> 1; if (T[mid] <= t) lo = mid; else hi = mid - 1; }
    return lo;
  }
  function show(k) {
    k = Math.max(0, Math.min(N - 1, k | 0));
    if (k !== frame) {
      frame = k;
      drawScreen(k);
      drawMap(k);
      drawPlots(k);
      drawEvents(k);
      $('vx-slider').value = k;
      var m = modeName(k), pw = STATE.power[k];
      $('vx-pos').textContent = 'frame ' + k + ' / ' + (N - 1) + '   t ' + fmt(T[k], 3) + ' s';
      $('vx-mode').textContent = (pw === null ? '' : pw ? 'powers on' : 'powers off') + (m ? '   mode ' + m : '');
      $('vx-readout').textContent = 'player  x ' + fmt(P.x[k], 1) + '  y ' + fmt(P.y[k], 1) + '  z ' + fmt(P.z[k], 1) +
        ' m\nheight ' + fmt(P.height[k], 2) + ' m   speed ' + fmt(P.speed[k], 2) + ' m/s   health ' + fmt(P.health[k], 0) +
        '\nspeed stack ' + fmt(STATE.stack[k], 2) + '   natives ' + fmt(R.natives[k], 0) + '   plugin ' + fmt(R.pluginMs[k], 3) + ' ms' +
        (missing.length ? '\nnot in this recording: ' + missing.join(', ') : '');
      S.drawn++;
      if (!drawnSet[k]) { drawnSet[k] = true; S.distinct++; }
      S.frame = k;
      if (S.firstDrawMs === null) {
        void document.body.offsetHeight; // laid out, as it is before the first paint
        S.firstDrawMs = Math.round(performance.now());
      }
    }
    clock = T[k];
    status();
  }
  function play() {
    if (frame >= N - 1) show(0);
    playing = true;
    S.ended = false;
    wall = performance.now();
    $('vx-play').innerHTML = '&#10074;&#10074; pause';
    setTimeout(tick, 15);
  }
  function pause() {
    playing = false;
    $('vx-play').innerHTML = '&#9654; play';
  }
  function tick() {
    if (!playing) return;
    var now = performance.now();
    var t = clock + (now - wall) / 1000 * speed;
    wall = now;
    var k = frameAt(t);
    show(k);
    clock = t;
    if (k >= N - 1) { pause(); S.ended = true; status(); return; }
    setTimeout(tick, 15);
  }

  function start() {
    if (!load()) { status(); return; }
    screen = $('vx-screen');
    var size = Array.isArray(R.size) ? R.size : [1280, 720];
    screen.setAttribute('viewBox', '0 0 ' + size[0] + ' ' + size[1]);
    $('vx-main').hidden = false;
    $('vx-problem').hidden = true;
    var slider = $('vx-slider');
    slider.max = N - 1;
    slider.addEventListener('input', function () { pause(); show(+slider.value); });
    $('vx-play').addEventListener('click', function () { playing ? pause() : play(); });
    $('vx-back').addEventListener('click', function () { pause(); show(frame - 1); });
    $('vx-step').addEventListener('click', function () { pause(); show(frame + 1); });
    $('vx-speed').addEventListener('change', function () { speed = +$('vx-speed').value || 1; });
    document.addEventListener('keydown', function (e) {
      var tag = e.target && e.target.tagName;
      if (tag === 'INPUT' || tag === 'SELECT') return;
      if (e.key === ' ' && tag === 'BUTTON') return; // the button's own click
      if (e.key === ' ') { e.preventDefault(); playing ? pause() : play(); }
      else if (e.key === 'ArrowLeft') { pause(); show(frame - 1); }
      else if (e.key === 'ArrowRight') { pause(); show(frame + 1); }
    });
    buildMap();
    buildPlots();
    buildEvents();
    S.ms.built = Math.round(performance.now());
    // #frame=K starts at frame K; #event=I at the I-th event of the list (from 0), as a click
    // on it would; #speed=X sets the speed; #play plays at once.
    var h = {};
    location.hash.replace(/^#/, '').split('&').forEach(function (kv) { var p = kv.split('='); if (p[0]) h[p[0]] = p.length > 1 ? p[1] : ''; });
    if (h.speed && $('vx-speed').querySelector('option[value="' + h.speed + '"]')) { $('vx-speed').value = h.speed; speed = +h.speed; }
    show(h.frame !== undefined ? parseInt(h.frame, 10) || 0 : 0);
    var ev = items[parseInt(h.event, 10)];
    if (ev) ev.li.click();
    if (h.play !== undefined) play();
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})();
