// The view page's script. kalc wrote the contain tree in pre-order (a node's subtree is the run
// of node numbers from it on, size[n] long) and the tuples of each relation as pairs of node
// numbers; here the tuples of the chosen relations are lifted to the rows the reader has
// opened, and the matrix is drawn.
//
// Rows: every visible node. A closed node's row counts the tuples of its whole subtree; an open
// node's row counts only the node itself, since its children have rows of their own. Cell
// (A, B) is the number of distinct (source, target) pairs of the chosen relations with the
// source counted by row A and the target by row B. Every cell drawn is an element with
// data-row, data-col (the two nodes' names) and data-count; empty cells are not drawn, and the
// cells of rows far out of sight only once they are scrolled near (kalcView.drawAll() draws all).
//
// Text from the fact base only ever reaches the page through textContent, title and data-*
// attributes, never as markup; the cells, drawn as markup for speed, carry names only in
// attribute values with every character that could end one escaped.
'use strict';
(function () {
  const CELL = 20;          // px, as --cell in the style sheet
  const INDENT = 12;        // px per level of the tree
  const BAND = 32;          // rows drawn as one box
  const LISTED = 200;       // tuples listed for a cell
  const FOUND = 30;         // search results listed

  const $ = (id) => document.getElementById(id);
  const data = JSON.parse($('kalc-data').textContent);
  const names = data.names;
  const N = names.length;
  const parent = Int32Array.from(data.parent);
  const outside = data.outside;
  const rels = data.rels;

  const label = new Array(N).fill(null);
  for (let i = 0; i < data.labels.length; i += 2) label[data.labels[i]] = data.labels[i + 1];
  const type = new Array(N).fill(null);
  for (let i = 0; i < data.types.length; i += 2) type[data.types[i]] = data.types[i + 1];
  const also = new Map();
  for (let i = 0; i < data.also.length; i += 2) also.set(data.also[i], data.also[i + 1]);

  const kids = Array.from({ length: N }, () => []);
  const roots = [];
  const depth = new Int32Array(N);
  for (let i = 0; i < N; i++) {
    if (parent[i] < 0) roots.push(i);
    else { kids[parent[i]].push(i); depth[i] = depth[parent[i]] + 1; }
  }
  const size = new Int32Array(N).fill(1);
  for (let i = N - 1; i >= 0; i--) if (parent[i] >= 0) size[parent[i]] += size[i];

  // What a row shows: the label where there is one, else the name less its parent's name when
  // it begins with that (git/builtin/add.c under git/builtin shows add.c).
  const shortNames = new Array(N);
  function shortName(n) {
    if (shortNames[n] !== undefined) return shortNames[n];
    let short = names[n];
    const p = parent[n];
    if (label[n] !== null) {
      short = label[n];
    } else if (p >= 0 && p !== outside) {
      const pn = names[p];
      if (short.length > pn.length + 1 && short.startsWith(pn) && '/:.\\'.includes(short[pn.length]))
        short = short.slice(pn.length + 1);
    }
    return (shortNames[n] = short);
  }
  const collator = new Intl.Collator(undefined, { numeric: true });
  const byName = (a, b) => collator.compare(shortName(a), shortName(b)) || a - b;

  // ---- state
  const open = new Uint8Array(N);
  for (const r of roots) if (r !== outside || roots.length === 1) open[r] = 1;
  let orderMode = 'dsm';
  const chosen = rels.map(() => true);
  let pairSrc = new Int32Array(0), pairTrg = new Int32Array(0);
  let pairRel = new Int32Array(0);       // the first chosen relation holding the pair
  let pairMore = new Map();              // pair -> further relations holding it
  let rank = new Int32Array(N);          // level of the node's component among its siblings
  let comp = new Int32Array(N);          // component among siblings
  let sortedKids = new Map();
  let rows = [], rowOf = new Int32Array(N), counts = new Map();
  let selected = null;
  let renders = 0;

  // The distinct pairs of the chosen relations, and for each the relations that hold it. kalc
  // wrote each relation's pairs once; a pair in two relations is found by grouping all pairs by
  // source and marking the targets met in the group.
  function collectPairs() {
    let total = 0;
    const parts = [];
    rels.forEach((r, ri) => { if (chosen[ri]) { parts.push(ri); total += r.pairs.length / 2; } });
    const start = new Int32Array(N + 1);
    for (const ri of parts) { const p = rels[ri].pairs; for (let k = 0; k < p.length; k += 2) start[p[k] + 1]++; }
    for (let i = 0; i < N; i++) start[i + 1] += start[i];
    const fill = start.slice(0, N), trgOf = new Int32Array(total), relOf = new Int32Array(total);
    for (const ri of parts) {
      const p = rels[ri].pairs;
      for (let k = 0; k < p.length; k += 2) { const at = fill[p[k]]++; trgOf[at] = p[k + 1]; relOf[at] = ri; }
    }
    const src = new Int32Array(total), trg = new Int32Array(total), rel = new Int32Array(total);
    const seenFor = new Int32Array(N).fill(-1), seenAt = new Int32Array(N);
    pairMore = new Map();
    let n = 0;
    for (let x = 0; x < N; x++) {
      for (let at = start[x]; at < start[x + 1]; at++) {
        const y = trgOf[at];
        if (seenFor[y] === x) {
          const first = seenAt[y];
          if (!pairMore.has(first)) pairMore.set(first, []);
          pairMore.get(first).push(relOf[at]);
          continue;
        }
        seenFor[y] = x; seenAt[y] = n;
        src[n] = x; trg[n] = y; rel[n] = relOf[at]; n++;
      }
    }
    pairSrc = src.subarray(0, n);
    pairTrg = trg.subarray(0, n);
    pairRel = rel.subarray(0, n);
  }

  // The two ancestors-or-selves of x and y that are siblings (roots count as siblings), or
  // [a, a] when one of x, y lies inside the other.
  function siblings(x, y) {
    let a = x, b = y;
    while (depth[a] > depth[b]) a = parent[a];
    while (depth[b] > depth[a]) b = parent[b];
    while (a !== b && parent[a] !== parent[b]) { a = parent[a]; b = parent[b]; }
    return [a, b];
  }

  // Each pair lifted to the siblings it connects gives an edge between them; the strongly
  // connected components of those edges (Tarjan's, without recursion) order each node's
  // children. Tarjan's algorithm closes a component only after every component it reaches, so
  // a component's level (0 for one that uses no sibling, else one more than the highest level
  // it uses) is known when it closes; ordered by level, the used come before their users.
  function computeComponents() {
    const edges = new Set();
    for (let k = 0; k < pairSrc.length; k++) {
      const [a, b] = siblings(pairSrc[k], pairTrg[k]);
      if (a !== b) edges.add(a * N + b);
    }
    const start = new Int32Array(N + 1);
    for (const e of edges) start[Math.floor(e / N) + 1]++;
    for (let i = 0; i < N; i++) start[i + 1] += start[i];
    const to = new Int32Array(edges.size), fill = start.slice(0, N);
    for (const e of edges) { const a = Math.floor(e / N); to[fill[a]++] = e - a * N; }

    const index = new Int32Array(N).fill(-1), low = new Int32Array(N);
    const onStack = new Uint8Array(N), stack = [], call = [], next = new Int32Array(N);
    comp = new Int32Array(N);
    rank = new Int32Array(N);
    let counter = 0;
    comp.fill(-1);
    for (let s = 0; s < N; s++) {
      if (index[s] >= 0) continue;
      call.push(s);
      index[s] = low[s] = counter++; next[s] = start[s]; stack.push(s); onStack[s] = 1;
      while (call.length) {
        const v = call[call.length - 1];
        if (next[v] < start[v + 1]) {
          const w = to[next[v]++];
          if (index[w] < 0) {
            index[w] = low[w] = counter++; next[w] = start[w]; stack.push(w); onStack[w] = 1;
            call.push(w);
          } else if (onStack[w] && index[w] < low[v]) {
            low[v] = index[w];
          }
          continue;
        }
        call.pop();
        if (call.length) { const u = call[call.length - 1]; if (low[v] < low[u]) low[u] = low[v]; }
        if (low[v] === index[v]) {
          // Every component this one uses is closed by now: its level is one above theirs.
          const members = [];
          let w, lv = 0;
          do { w = stack.pop(); onStack[w] = 0; comp[w] = v; members.push(w); } while (w !== v);
          for (const m of members)
            for (let k = start[m]; k < start[m + 1]; k++)
              if (comp[to[k]] !== v && rank[to[k]] + 1 > lv) lv = rank[to[k]] + 1;
          for (const m of members) rank[m] = lv;
        }
      }
    }
    sortedKids = new Map();
  }

  // Dependency order: by level, the members of one component kept together (components of one
  // level by their first name), by name within a component. Name order: by name.
  function ordered(list) {
    const out = list.slice().sort(byName);
    if (orderMode !== 'dsm') return out;
    const first = new Map();
    out.forEach((n, i) => { if (!first.has(comp[n])) first.set(comp[n], i); });
    return out.sort((a, b) => rank[a] - rank[b] || first.get(comp[a]) - first.get(comp[b]) || byName(a, b));
  }
  function childrenOf(n) {
    let list = sortedKids.get(n);
    if (!list) { list = ordered(kids[n]); sortedKids.set(n, list); }
    return list;
  }

  // ---- the matrix at the open level
  function layout() {
    rows = [];
    // The outside group is a root like the others in dependency order; by name it comes last.
    const top = orderMode === 'dsm' ? ordered(roots) : ordered(roots.filter((r) => r !== outside));
    if (outside >= 0 && orderMode !== 'dsm') top.push(outside);
    const stack = top.reverse();
    while (stack.length) {
      const n = stack.pop();
      rows.push(n);
      if (open[n]) { const k = childrenOf(n); for (let i = k.length - 1; i >= 0; i--) stack.push(k[i]); }
    }
    rowOf = new Int32Array(N);
    rows.forEach((n, r) => { if (open[n]) rowOf[n] = r; else rowOf.fill(r, n, n + size[n]); });
    // Counted in a flat array while the matrix is small enough, else in a map; counts holds the
    // nonzero cells either way, keyed row * R + column.
    const R = rows.length;
    counts = new Map();
    if (R * R <= 1 << 22) {
      const flat = new Int32Array(R * R);
      for (let k = 0; k < pairSrc.length; k++) flat[rowOf[pairSrc[k]] * R + rowOf[pairTrg[k]]]++;
      for (let key = 0; key < flat.length; key++) if (flat[key]) counts.set(key, flat[key]);
    } else {
      for (let k = 0; k < pairSrc.length; k++) {
        const key = rowOf[pairSrc[k]] * R + rowOf[pairTrg[k]];
        counts.set(key, (counts.get(key) || 0) + 1);
      }
    }
  }

  function shortCount(c) {
    if (c < 1000) return String(c);
    if (c < 10000) return (c / 1000).toFixed(1) + 'k';
    if (c < 1e6) return Math.round(c / 1000) + 'k';
    return Math.round(c / 1e6) + 'M';
  }

  function el(tag, cls, text) {
    const e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  // Rows are drawn in bands of BAND rows, each a box of its own size that the browser lays out
  // and paints only while it is in sight (content-visibility), so a matrix of thousands of rows
  // redraws as fast as the part on the screen.
  function band(r0, n, width) {
    const b = el('div', 'band');
    b.style.cssText = 'top:' + r0 * CELL + 'px;height:' + n * CELL + 'px;' + (width ? 'width:' + width + 'px;' : '');
    return b;
  }

  function headerRow(n, r) {
    const row = el('div', 'row' + (open[n] ? ' open' : '') + (n === outside ? ' synthetic' : ''));
    row.style.top = (r % BAND) * CELL + 'px';
    row.dataset.node = names[n];
    row.dataset.open = open[n] ? '1' : '0';
    row.dataset.index = String(n);
    if (n === outside) row.dataset.synthetic = '1';
    row.append(el('span', 'num', String(r + 1)));
    const pad = el('span', 'pad');
    pad.style.width = depth[n] * INDENT + 'px';
    row.append(pad);
    const toggle = el('button', 'toggle', kids[n].length ? (open[n] ? '\u25be' : '\u25b8') : '');
    toggle.type = 'button';
    if (!kids[n].length) toggle.disabled = true;
    row.append(toggle);
    const name = el('span', 'name', shortName(n));
    name.title = names[n] + (label[n] !== null ? ' (label ' + label[n] + ')' : '');
    row.append(name);
    if (type[n] !== null) row.append(el('span', 'type', type[n]));
    if (size[n] > 1) row.append(el('span', 'size', '(' + (size[n] - 1) + ')'));
    if (also.has(n)) {
      const mark = el('span', 'also', '\u21c4');
      mark.title = 'also under: ' + also.get(n).join(', ');
      row.append(mark);
    }
    return row;
  }

  function drawHeaders() {
    const R = rows.length;
    const rowhead = $('rowhead'), colhead = $('colhead');
    rowhead.style.height = colhead.style.width = R * CELL + 'px';
    const rf = document.createDocumentFragment(), cf = document.createDocumentFragment();
    for (let r0 = 0; r0 < R; r0 += BAND) {
      rf.append(band(r0, Math.min(BAND, R - r0)));
      // The column numbers, a band of them at a time; a column's name shows on hover.
      const cols = el('div', 'colband');
      cols.style.cssText = 'left:' + r0 * CELL + 'px;width:' + Math.min(BAND, R - r0) * CELL + 'px';
      const numbers = [];
      for (let r = r0; r < Math.min(R, r0 + BAND); r++)
        numbers.push('<div class="col" style="left:' + (r - r0) * CELL + 'px" data-r="' + r + '">' + (r + 1) + '</div>');
      cols.innerHTML = numbers.join('');
      cf.append(cols);
    }
    rowhead.replaceChildren(rf);
    colhead.replaceChildren(cf);
  }

  // The text of an attribute value in double quotes, for the cells' markup below: the cells are
  // many, and the browser parses markup much faster than it takes elements one call at a time.
  const attr = (t) => t.replace(/[&<>"']/g, (c) => '&#' + c.charCodeAt(0) + ';');

  // The rows and cells of a band are made when the band comes within a screen of sight (at once
  // for those in sight when drawing), so a redraw costs what is on the screen, not the whole
  // matrix.
  let bandCells = [], bandFilled = [];
  const bandSight = new IntersectionObserver((seen) => {
    for (const e of seen) if (e.isIntersecting) fillBand(Number(e.target.dataset.band));
  }, { root: $('scroller'), rootMargin: '100% 0px' });

  function fillBand(i) {
    if (bandFilled[i]) return;
    bandFilled[i] = true;
    const R = rows.length;
    const parts = [];
    for (let r = i * BAND; r < Math.min(R, (i + 1) * BAND); r++)
      parts.push('<div class="dg" style="left:' + r * CELL + 'px;top:' + (r % BAND) * CELL + 'px"></div>');
    for (const [ra, rb, count] of bandCells[i]) {
      let cls = 'cell';
      if (selected && selected[0] === ra && selected[1] === rb) cls += ' sel';
      else if (selected && selected[0] === rb && selected[1] === ra) cls += ' mir';
      if (ra === rb) cls += ' inside';
      else if (counts.has(rb * R + ra)) cls += ' cyc';
      else { const [x, y] = siblings(rows[ra], rows[rb]); if (x !== y && comp[x] === comp[y]) cls += ' cyc'; }
      parts.push('<div class="' + cls + '" style="left:' + rb * CELL + 'px;top:' + (ra % BAND) * CELL +
        'px" data-row="' + attr(names[rows[ra]]) + '" data-col="' + attr(names[rows[rb]]) +
        '" data-count="' + count + '" data-r="' + ra + '" data-c="' + rb + '">' + shortCount(count) + '</div>');
    }
    $('cells').children[i].innerHTML = parts.join('');
    const head = document.createDocumentFragment();
    for (let r = i * BAND; r < Math.min(R, (i + 1) * BAND); r++) head.append(headerRow(rows[r], r));
    $('rowhead').children[i].replaceChildren(head);
  }

  // Where the matrix is scrolled to, kept from the events so that drawing never has to ask the
  // browser for a fresh layout.
  const sight = { top: 0, height: 1000 };
  function measureSight() { sight.top = $('scroller').scrollTop; sight.height = $('scroller').clientHeight || 1000; }
  $('scroller').addEventListener('scroll', () => { sight.top = $('scroller').scrollTop; }, { passive: true });
  window.addEventListener('resize', measureSight);

  function drawCells() {
    const R = rows.length;
    const cells = $('cells');
    cells.style.width = cells.style.height = R * CELL + 'px';
    const bands = Math.ceil(R / BAND);
    bandCells = Array.from({ length: bands }, () => []);
    bandFilled = new Array(bands).fill(false);
    for (const [key, count] of counts) {
      const ra = Math.floor(key / R);
      bandCells[Math.floor(ra / BAND)].push([ra, key - ra * R, count]);
    }
    bandSight.disconnect();
    const f = document.createDocumentFragment();
    for (let i = 0; i < bands; i++) {
      const b = band(i * BAND, Math.min(BAND, R - i * BAND), R * CELL);
      b.dataset.band = String(i);
      f.append(b);
    }
    cells.replaceChildren(f);
    const top = sight.top, height = sight.height;
    for (let i = 0; i < bands; i++) {
      const y = i * BAND * CELL;
      if (y < top + 2 * height && y + BAND * CELL > top - height) fillBand(i);
      bandSight.observe(cells.children[i]);
    }
  }

  function render() {
    const t0 = performance.now();
    layout();
    const t1 = performance.now();
    drawHeaders();
    const t2 = performance.now();
    drawCells();
    api.lastParts = [t1 - t0, t2 - t1, performance.now() - t2];
    selected = null;
    $('tuples').hidden = true;
    renders++;
    api.lastRenderMs = performance.now() - t0;
    document.body.dataset.renders = String(renders);
  }

  // ---- cells: the tuples under a cell, the mirror cell marked
  function select(cell) {
    for (const c of document.querySelectorAll('.cell.sel, .cell.mir')) c.classList.remove('sel', 'mir');
    const ra = Number(cell.dataset.r), rb = Number(cell.dataset.c);
    cell.classList.add('sel');
    const mirror = document.querySelector('.cell[data-r="' + rb + '"][data-c="' + ra + '"]');
    if (mirror && mirror !== cell) mirror.classList.add('mir');
    selected = [ra, rb];
    const body = document.createDocumentFragment();
    let total = 0;
    for (let k = 0; k < pairSrc.length; k++) {
      if (rowOf[pairSrc[k]] !== ra || rowOf[pairTrg[k]] !== rb) continue;
      if (++total > LISTED) continue;
      const tr = el('tr');
      const relNames = [rels[pairRel[k]].name].concat((pairMore.get(k) || []).map((i) => rels[i].name));
      tr.append(el('td', '', names[pairSrc[k]]), el('td', '', relNames.join(', ')), el('td', '', names[pairTrg[k]]));
      body.append(tr);
    }
    $('tuples-body').replaceChildren(body);
    $('tuples-title').textContent = names[rows[ra]] + ' \u2192 ' + names[rows[rb]] + ': ' + total + ' tuple' + (total === 1 ? '' : 's');
    $('tuples-more').textContent = total > LISTED ? 'The first ' + LISTED + ' of ' + total + ' are listed.' : '';
    $('tuples').hidden = false;
  }

  // ---- search: by name or label, case ignored; a result opens the tree down to its node
  let lowered = null;
  function search(text) {
    const found = $('found');
    const q = text.trim().toLowerCase();
    if (!q) { found.hidden = true; found.replaceChildren(); return []; }
    if (!lowered) lowered = names.map((n, i) => (n + '\u0000' + (label[i] || '')).toLowerCase());
    const hits = [];
    for (let i = 0; i < N && hits.length < FOUND; i++) if (i !== outside && lowered[i].includes(q)) hits.push(i);
    const f = document.createDocumentFragment();
    hits.forEach((i, k) => {
      const li = el('li', k === 0 ? 'first' : '', shortName(i) + (shortName(i) !== names[i] ? '   ' + names[i] : ''));
      li.dataset.index = String(i);
      f.append(li);
    });
    if (!hits.length) f.append(el('li', '', 'nothing found'));
    found.replaceChildren(f);
    found.hidden = false;
    return hits;
  }
  function reveal(n) {
    for (let p = parent[n]; p >= 0; p = parent[p]) open[p] = 1;
    render();
    const r = rows.indexOf(n);
    const scroller = $('scroller');
    scroller.scrollTop = Math.max(0, r * CELL - scroller.clientHeight / 3);
    measureSight();
    fillBand(Math.floor(r / BAND));
    $('rowhead').children[Math.floor(r / BAND)].children[r % BAND].classList.add('found');
    $('found').hidden = true;
  }

  // ---- controls
  function drawPicker() {
    const f = document.createDocumentFragment();
    rels.forEach((r, i) => {
      const box = el('input');
      box.type = 'checkbox';
      box.checked = chosen[i];
      box.dataset.rel = r.name;
      box.dataset.i = String(i);
      const l = el('label');
      l.append(box, document.createTextNode(' ' + r.name + ' (' + r.pairs.length / 2 + ')'));
      f.append(l);
    });
    $('rels').replaceChildren(f);
  }
  function drawSummary() {
    const tuples = rels.reduce((s, r) => s + r.pairs.length / 2, 0);
    const entities = outside >= 0 ? N - 1 : N;
    $('summary').textContent = entities + ' entities, ' + tuples + ' tuples of ' + rels.length + ' relation' + (rels.length === 1 ? '' : 's');
    document.title = 'kalc view: ' + roots.filter((r) => r !== outside).map((r) => names[r]).join(', ');
    const notes = document.createDocumentFragment();
    for (const n of data.notes) notes.append(el('li', '', n));
    $('notes').replaceChildren(notes);
  }
  function drawOrderRule() {
    $('order-rule').textContent = orderMode === 'dsm'
      ? 'Order: the children of each node by the strongly connected components of the lifted relation, in topological order: a node comes after the nodes it uses (level 0 uses none of its siblings, level k only levels below k), so a layered system shows as a lower triangle and every cycle as a block on the diagonal; ties by name.'
      : 'Order: the children of each node by name.';
  }

  $('rowhead').addEventListener('click', (e) => {
    const t = e.target.closest('.toggle');
    if (!t || t.disabled) return;
    const n = Number(t.parentElement.dataset.index);
    open[n] = open[n] ? 0 : 1;
    render();
  });
  $('cells').addEventListener('click', (e) => {
    const c = e.target.closest('.cell');
    if (c) select(c);
  });
  $('cells').addEventListener('mouseover', (e) => {
    const c = e.target.closest('.cell');
    if (c && !c.title) c.title = c.dataset.row + ' \u2192 ' + c.dataset.col + ': ' + c.dataset.count;
  });
  $('colhead').addEventListener('mouseover', (e) => {
    const c = e.target.closest('.col');
    if (c && !c.title) c.title = names[rows[Number(c.dataset.r)]];
  });
  $('tuples-close').addEventListener('click', () => {
    $('tuples').hidden = true;
    for (const c of document.querySelectorAll('.cell.sel, .cell.mir')) c.classList.remove('sel', 'mir');
  });
  let searchTimer = 0;
  $('search').addEventListener('input', (e) => {
    clearTimeout(searchTimer);
    searchTimer = setTimeout(() => search(e.target.value), 120);
  });
  $('search').addEventListener('keydown', (e) => {
    if (e.key !== 'Enter') return;
    clearTimeout(searchTimer);
    const hits = search(e.target.value);
    if (hits.length) reveal(hits[0]);
  });
  $('found').addEventListener('click', (e) => {
    const li = e.target.closest('li');
    if (li && li.dataset.index) reveal(Number(li.dataset.index));
  });
  $('order').addEventListener('change', (e) => {
    orderMode = e.target.value;
    sortedKids = new Map();
    drawOrderRule();
    render();
  });
  $('rels').addEventListener('change', (e) => {
    const i = Number(e.target.dataset.i);
    chosen[i] = e.target.checked;
    collectPairs();
    computeComponents();
    render();
  });
  $('legend-toggle').addEventListener('click', () => $('legend').classList.toggle('hidden'));

  // For scripts that drive the page: the rows and the time of the last redraw.
  const api = {
    lastRenderMs: 0,
    get renders() { return renders; },
    rows: () => rows.map((n) => ({ name: names[n], open: open[n] === 1, synthetic: n === outside })),
    // Makes the cells of every band at once, for a script that reads the whole matrix.
    drawAll: () => bandFilled.forEach((_, i) => fillBand(i)),
    selected: () => selected,
  };
  window.kalcView = api;

  measureSight();
  drawSummary();
  drawPicker();
  drawOrderRule();
  collectPairs();
  computeComponents();
  render();
})();
