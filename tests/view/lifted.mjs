// The matrix as kalc computes it in its own language, to hold the page's cells against.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import path from 'node:path';

export function runScript(kalc, dir, script) {
  writeFileSync(path.join(dir, 'lifted.kalc'), script);
  return execFileSync(kalc, ['lifted.kalc'], { cwd: dir, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 1 << 28 });
}

const quote = (s) => '"' + s.replace(/\\/g, '\\\\').replace(/"/g, '\\"') + '"';

// The cells for the rows (as the page lists them: name, open, synthetic), nonzero ones keyed
// "A -> B". A closed row stands for its entity and everything the tree relations put below it
// (T+ from it), an open row for its entity alone, the outside group for every entity of the
// relations that the tree below the roots does not reach. Cell (A, B) is the number of pairs of
// the union of the relations from A's entities to B's: # (id SA o R o id SB).
export function kalcCells(kalc, dir, load, treeRels, rels, roots, rows) {
  const lines = [...load, 'T := ' + treeRels.join(' + '), 'R := ' + rels.join(' + '),
    'TREE := {' + roots.map(quote).join(', ') + '}', 'TREE := TREE + (TREE . (T+))',
    'OUT := (dom R + rng R) - TREE'];
  rows.forEach((r, i) => {
    const one = '{' + quote(r.name) + '}';
    const inside = r.synthetic ? 'OUT' : one + ' + (' + one + ' . (T+))';
    lines.push('S' + i + ' := ' + (r.open ? (r.synthetic ? '{ }' : one) : inside));
  });
  rows.forEach((_, i) => {
    lines.push('A := (id S' + i + ') o R');
    rows.forEach((__, j) => lines.push('c := # (A o (id S' + j + '))', 'put "' + i + '|' + j + '|" c'));
  });
  const cells = {};
  for (const line of runScript(kalc, dir, lines.join('\n') + '\n').split('\n')) {
    const m = /^(\d+)\|(\d+)\|(\d+)$/.exec(line);
    if (m && Number(m[3]) > 0) cells[rows[m[1]].name + ' -> ' + rows[m[2]].name] = Number(m[3]);
  }
  return cells;
}

// The cells drawn in the page, keyed as above.
export async function domCells(page) {
  const cells = {};
  for (const [r, c, n] of await page.cells()) cells[r + ' -> ' + c] = n;
  return cells;
}

export function sortedKeys(o) {
  return Object.fromEntries(Object.keys(o).sort().map((k) => [k, o[k]]));
}
