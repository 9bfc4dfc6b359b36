// bench/viewcheck.mjs: the page of a real fact base against kalc's own lifting of it, at the
// page's top level. Usage (through tests/view/run.sh): node viewcheck.mjs KALC HERE RSF ROOT
// Writes the page with place defines, reads every cell from the page and compares them with
// # (id SA o R o id SB) computed by kalc for the same rows; prints the count of cells, or the
// differences and status 1. A function defined in two files is shown (and counted) under the
// first only, where kalc's contain + defines would count it under both; so kalc lifts along the
// page's own tree (relation viewtree, read back from the page), after checking that every tuple
// of it is a contain or defines tuple.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launch, openPage } from '../tests/view/browser.mjs';
import { domCells, kalcCells, runScript, sortedKeys } from '../tests/view/lifted.mjs';

const [kalc, , rsf, root] = process.argv.slice(2);
const dir = mkdtempSync(path.join(tmpdir(), 'kalc-viewcheck.'));
const load = [`getdb ${JSON.stringify(path.resolve(rsf))}`];
runScript(kalc, dir, load[0] + '\nputview "page.html" place defines\nrelnames\n');
const rels = runScript(kalc, dir, load[0] + '\nr := relnames\nr\n').split('\n')
  .map((l) => l.trim()).filter((l) => /^[a-z]\w*$/.test(l) && l !== 'contain').sort();
const browser = await launch();
let status = 0;
try {
  const page = await openPage(browser.port, path.join(dir, 'page.html'));
  await page.drawn();
  await page.eval('window.kalcView.drawAll()');
  const rows = await page.rows();
  const data = await page.eval(`JSON.parse(document.getElementById('kalc-data').textContent)`);
  const q = (t) => '"' + t.replace(/\\/g, '\\\\').replace(/"/g, '\\"').replace(/\n/g, '\\n') + '"';
  const tree = [];
  data.parent.forEach((p, c) => { if (p >= 0 && p !== data.outside) tree.push('viewtree ' + q(data.names[p]) + ' ' + q(data.names[c])); });
  writeFileSync(path.join(dir, 'tree.rsf'), tree.join('\n') + '\n');
  load.push('adddb "tree.rsf"');
  const extra = runScript(kalc, dir, load.join('\n') + '\nn := # (viewtree - (contain + defines))\nput "extra " n\n');
  if (!/^extra 0$/m.test(extra)) { status = 1; console.log('the page\'s tree has tuples that are neither contain nor defines: ' + extra); }
  const shown = sortedKeys(await domCells(page));
  const want = sortedKeys(kalcCells(kalc, dir, load, ['viewtree'], rels, [root], rows));
  const a = JSON.stringify(shown), b = JSON.stringify(want);
  if (a === b && status === 0) {
    console.log(`${path.basename(rsf)}: the ${Object.keys(want).length} cells of the top level (${rows.length} rows, relations ${rels.join(', ')}) equal kalc's`);
  } else if (a !== b) {
    status = 1;
    console.log(`${path.basename(rsf)}: MISMATCH between the page and kalc\n  page ${a}\n  kalc ${b}`);
  }
  await page.close();
} finally {
  await browser.close();
  rmSync(dir, { recursive: true, force: true });
}
process.exit(status);
