// The view page (putview) in headless chromium. Usage: node view_test.mjs KALC HERE [case ...]
// Cases: small (a hand-made tree of a dozen entities), odd (names with markup, quotes, line feeds,
// a long name; an empty base, no contain, a contain cycle, two parents), generated (a generated
// fact base with a contain tree four levels deep). Every cell the page draws is compared with
// what kalc computes for the same rows in its own language; the page is also driven: nodes
// opened and closed, a cell clicked, the search box, the relation picker, a screenshot.
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launch, openPage } from './browser.mjs';
import { domCells, kalcCells, runScript, sortedKeys } from './lifted.mjs';

const [kalc, here, ...chosenCases] = process.argv.slice(2);
const scratch = mkdtempSync(path.join(tmpdir(), 'kalc-view-test.'));
const shots = process.env.VIEW_TEST_SHOTS || scratch;
mkdirSync(shots, { recursive: true });
let failures = 0;
function check(ok, what) {
  if (ok) return;
  failures++;
  console.log('FAIL: ' + what);
}
function same(actual, expected, what) {
  const a = JSON.stringify(actual), e = JSON.stringify(expected);
  check(a === e, what + '\n  expected ' + e + '\n  actual   ' + a);
}

function runKalc(script) {
  return runScript(kalc, scratch, script);
}
async function compareWithKalc(page, load, treeRels, rels, roots, what) {
  const rows = await page.rows();
  const expected = kalcCells(kalc, scratch, load, treeRels, rels, roots, rows);
  same(sortedKeys(await domCells(page)), sortedKeys(expected), what + ': cells equal kalc\'s');
  check(Object.keys(expected).length > 0, what + ': kalc finds cells at all');
}
const toggle = (name) => `[...document.querySelectorAll('#rowhead .row')].find((r) => r.dataset.node === ${JSON.stringify(name)}).querySelector('.toggle').click()`;
const rowNames = async (page) => (await page.rows()).map((r) => r.name);
function writePage(script, file) {
  const out = runKalc(script);
  return { out, file: path.join(scratch, file) };
}
function noOutsideRequests(page, what) {
  const page0 = page.requests[0];
  same(page.requests.filter((u) => u !== page0), [], what + ': the page asks for nothing else');
  same(page.errors, [], what + ': no script errors');
}

// ---- a hand-made tree: a layered system with one cycle (core and lib use each other)
async function small(port) {
  copyFileSync(path.join(here, 'small.rsf'), path.join(scratch, 'small.rsf'));
  const load = ['getdb "small.rsf"'];
  const { file } = writePage(load[0] + '\nputview "small.html" place defines\n', 'small.html');
  const page = await openPage(port, file);
  await page.drawn();
  noOutsideRequests(page, 'small');
  const all = ['calls', 'defines', 'include'];
  const tree = ['contain', 'defines'];
  same(await rowNames(page), ['(outside the tree)', 'sys', 'util', 'core', 'lib', 'ui'],
    'the root open, its children in dependency order (used before users, the cycle core/lib together)');
  await compareWithKalc(page, load, tree, all, ['sys'], 'top level');
  const cls = (r, c) => page.eval(`document.querySelector('.cell[data-row="${r}"][data-col="${c}"]')?.className`);
  check((await cls('core', 'lib')).includes('cyc') && (await cls('lib', 'core')).includes('cyc'), 'a cycle is marked');
  check(!(await cls('ui', 'util')).includes('cyc'), 'a layered dependency is not marked');
  check((await page.eval(`[...document.querySelectorAll('.cell')].every((c) => Number(c.dataset.r) >= Number(c.dataset.c) || c.classList.contains('cyc'))`)),
    'in dependency order every cell above the diagonal is on a cycle');

  await page.redraw(toggle('core'));
  same(await rowNames(page), ['(outside the tree)', 'sys', 'util', 'core', 'core/db.c', 'core/net.c', 'lib', 'ui'], 'core opened');
  await page.redraw(toggle('core/db.c'));
  await compareWithKalc(page, load, tree, all, ['sys'], 'core and core/db.c open');
  same(await page.eval(`[...document.querySelectorAll('#rowhead .row')].find((r) => r.dataset.node === 'db_open').querySelector('.name').textContent`),
    'open the data base', 'a label is shown for its entity');
  await page.redraw(toggle('core'));
  same(await rowNames(page), ['(outside the tree)', 'sys', 'util', 'core', 'lib', 'ui'], 'core closed again');
  await page.redraw(toggle('(outside the tree)'));
  await compareWithKalc(page, load, tree, all, ['sys'], 'the outside group open');
  await page.redraw(toggle('(outside the tree)'));

  // A cell lists its tuples; its mirror is marked.
  await page.eval(`document.querySelector('.cell[data-row="ui"][data-col="core"]').click()`);
  same(await page.eval(`[...document.querySelectorAll('#tuples-body tr')].map((tr) => [...tr.children].map((td) => td.textContent)).sort()`),
    [['main', 'calls', 'db_open'], ['ui/main.c', 'include', 'core/db.c']], 'the tuples of cell (ui, core)');
  same(await page.eval(`document.getElementById('tuples-title').textContent`), 'ui \u2192 core: 2 tuples', 'the cell\'s total');
  await page.eval(`document.querySelector('.cell[data-row="core"][data-col="lib"]').click()`);
  same(await page.eval(`[...document.querySelectorAll('.cell.mir')].map((c) => c.dataset.row + ' ' + c.dataset.col)`), ['lib core'], 'the mirror cell is marked');

  await page.redraw(`document.getElementById('order').value = 'name'; document.getElementById('order').dispatchEvent(new Event('change'))`);
  same(await rowNames(page), ['sys', 'core', 'lib', 'ui', 'util', '(outside the tree)'], 'name order');
  await compareWithKalc(page, load, tree, all, ['sys'], 'name order');

  // The search box finds by label and opens the tree down to the entity.
  await page.redraw(`const s = document.getElementById('search'); s.value = 'DATA BASE'; s.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }))`);
  const found = await page.eval(`[...document.querySelectorAll('#rowhead .row.found')].map((r) => r.dataset.node)`);
  same(found, ['db_open'], 'the search found db_open by its label');
  same((await page.rows()).filter((r) => r.open).map((r) => r.name), ['sys', 'core', 'core/db.c'], 'its ancestors opened');
  await compareWithKalc(page, load, tree, all, ['sys'], 'after the search');

  // The relation picker recomputes the matrix.
  await page.redraw(`const b = document.querySelector('#rels input[data-rel="calls"]'); b.checked = false; b.dispatchEvent(new Event('change', { bubbles: true }))`);
  await compareWithKalc(page, load, tree, ['defines', 'include'], ['sys'], 'calls left out');

  const png = await page.screenshot();
  writeFileSync(path.join(shots, 'small.png'), png);
  check(png.subarray(1, 4).toString() === 'PNG' && png.length > 5000, 'a screenshot is saved');
  noOutsideRequests(page, 'small, at the end');
  await page.close();
}

// ---- names that are markup, quotes, escapes; pages of odd fact bases
async function odd(port) {
  const long = 'L'.repeat(150) + '<b>' + 'l'.repeat(147);
  const names = ['</script><img src=x onerror="window.pwned=1">', 'a "quoted" name', "x<y & z>w's",
    'back\\slash\\', 'line1\nline2', '<!--', long];
  const rsf = (s) => '"' + s.replace(/\\/g, '\\\\').replace(/"/g, '\\"').replace(/\n/g, '\\n') + '"';
  let text = names.map((n) => 'contain root ' + rsf(n)).join('\n') + '\n';
  names.forEach((n, i) => { text += 'calls ' + rsf(n) + ' ' + rsf(names[(i + 1) % names.length]) + '\n'; });
  text += '@_label root ' + rsf('<i>label</i> & more') + '\n';
  writeFileSync(path.join(scratch, 'odd.rsf'), text);
  const { file } = writePage('getdb "odd.rsf"\nputview "odd.html"\n', 'odd.html');
  const page = await openPage(port, file);
  await page.drawn();
  noOutsideRequests(page, 'odd names');
  same((await rowNames(page)).slice(1).sort(), names.slice().sort(), 'every odd name is a row, as it is');
  same(await page.eval(`document.querySelectorAll('#rowhead img, #rowhead b, #rowhead i, #cells img, #notes *:not(li), img, b, i').length`), 0, 'no element made from a name');
  same(await page.eval('typeof window.pwned'), 'undefined', 'no script made from a name');
  same(await page.eval(`document.querySelector('#rowhead .row').querySelector('.name').textContent`), '<i>label</i> & more', 'a label with markup is text');
  same(await page.eval(`[...document.querySelectorAll('#rowhead .name')].map((n) => n.textContent.length).sort((a, b) => b - a)[0]`), 300, 'the 300-character name shows whole');
  same(Object.keys(await domCells(page)).length, names.length, 'a cell for each tuple between the odd names');
  await page.close();

  // Odd fact bases: each page works and says what it did.
  const cases = [
    ['empty', '', 'nothing to show', []],
    ['nocontain', 'calls a b\ncalls b c\n', 'No contain tuple', ['(outside the tree)', 'c', 'b', 'a']],
    ['cycle', 'contain r a\ncontain a b\ncontain b a\ncontain x y\ncontain y x\ncalls a y\n', 'cycle', ['x', 'y', 'r', 'a']],
    ['twoparents', 'contain r a\ncontain r b\ncontain a c\ncontain b c\ncalls c a\n', 'more than one parent', ['r', 'a', 'b']],
  ];
  for (const [name, facts, note, rows] of cases) {
    writeFileSync(path.join(scratch, name + '.rsf'), facts);
    const written = writePage(`getdb "${name}.rsf"\nputview "${name}.html"\n`, name + '.html');
    const p = await openPage(port, written.file);
    await p.drawn();
    noOutsideRequests(p, name);
    check((await p.eval(`document.getElementById('notes').textContent`)).includes(note), name + ': the page says "' + note + '"');
    same(await rowNames(p), rows, name + ': the rows');
    if (name === 'twoparents') {
      await p.redraw(toggle('a'));
      same(await rowNames(p), ['r', 'a', 'c', 'b'], 'c shown under its first parent only');
      same(await p.eval(`document.querySelector('#rowhead .also')?.title`), 'also under: b', 'the second parent is listed on the node');
    }
    await p.close();
  }
}

// ---- a generated fact base: 8 directories of 6 folders of 5 files of 4 functions each, calls
// and includes drawn by a fixed pseudo-random sequence, and calls to undefined functions.
function generate() {
  let seed = 12345;
  const rnd = (n) => { seed = (seed * 1103515245 + 12345) % 2147483648; return Math.floor(seed / 2147483648 * n); };
  const lines = [], files = [], fns = [];
  for (let d = 0; d < 8; d++) {
    lines.push(`contain gen gen/d${d}`);
    for (let s = 0; s < 6; s++) {
      lines.push(`contain gen/d${d} gen/d${d}/s${s}`);
      for (let f = 0; f < 5; f++) {
        const file = `gen/d${d}/s${s}/f${f}.c`;
        lines.push(`contain gen/d${d}/s${s} ${file}`);
        files.push(file);
        for (let k = 0; k < 4; k++) { lines.push(`defines ${file} ${file}:fn${k}`); fns.push(`${file}:fn${k}`); }
      }
    }
  }
  for (let i = 0; i < 9000; i++) {
    // Mostly one way (to a name later in order), some back: layers with a few cycles.
    let a = fns[rnd(fns.length)], b = fns[rnd(fns.length)];
    if (rnd(10) < 8 && a > b) [a, b] = [b, a];
    lines.push(`calls ${a} ${b}`);
  }
  for (let i = 0; i < 600; i++) lines.push(`include ${files[rnd(files.length)]} ${files[rnd(files.length)]}`);
  for (let i = 0; i < 300; i++) lines.push(`calls ${fns[rnd(fns.length)]} ext${rnd(40)}`);
  return lines.join('\n') + '\n';
}

async function generated(port) {
  writeFileSync(path.join(scratch, 'gen.rsf'), generate());
  const load = ['getdb "gen.rsf"'];
  const { file } = writePage(load[0] + '\nputview "gen.html" place defines\n', 'gen.html');
  const page = await openPage(port, file);
  await page.drawn();
  noOutsideRequests(page, 'generated');
  const all = ['calls', 'defines', 'include'];
  const tree = ['contain', 'defines'];
  same((await page.rows()).length, 10, 'the root, its 8 directories, the outside group');
  await compareWithKalc(page, load, tree, all, ['gen'], 'generated, top level');
  // A cell with more than 200 tuples lists the first 200 and says how many there are.
  const big = await page.eval(`(() => { const c = [...document.querySelectorAll('.cell')].sort((a, b) => b.dataset.count - a.dataset.count)[0]; c.click(); return Number(c.dataset.count); })()`);
  check(big > 200, 'the generated base has a cell of more than 200 tuples');
  same(await page.eval(`document.querySelectorAll('#tuples-body tr').length`), 200, 'the first 200 tuples listed');
  same(await page.eval(`document.getElementById('tuples-more').textContent`), `The first 200 of ${big} are listed.`, 'and the total');
  await page.redraw(toggle('gen/d1'));
  await page.redraw(toggle('gen/d5'));
  await page.redraw(toggle('gen/d5/s2'));
  await compareWithKalc(page, load, tree, all, ['gen'], 'generated, three nodes open');
  await page.redraw(toggle('gen/d5'));
  await compareWithKalc(page, load, tree, all, ['gen'], 'generated, d5 closed again');
  const png = await page.screenshot();
  writeFileSync(path.join(shots, 'generated.png'), png);
  check(png.length > 5000, 'a screenshot of the generated base');
  await page.close();
}

const cases = { small, odd, generated };
const run = chosenCases.length ? chosenCases : Object.keys(cases);
const browser = await launch();
try {
  for (const name of run) {
    const before = failures;
    await cases[name](browser.port);
    console.log((failures === before ? 'ok   ' : 'FAIL ') + name);
  }
} finally {
  await browser.close();
}
console.log(failures ? failures + ' check(s) failed; files in ' + scratch : 'all passed');
if (!failures) rmSync(scratch, { recursive: true, force: true });
process.exit(failures ? 1 : 0);
