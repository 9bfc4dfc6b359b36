// tests/sql/cases.mjs: the fixed cases of kalc --sql on the engines (see run.sh):
//  - names holding ', ", ;, --, a line feed or 300 characters, in the facts and as script
//    parameters, cannot change a statement: every engine answers what kalc answers, and the
//    facts table is whole afterwards;
//  - an unrolled closure with one round too few fails the script on every engine, with exactly
//    enough rounds it agrees with kalc;
//  - what has no SQL form is refused: status 1, nothing on standard output, the line and the
//    construct named;
//  - the scripts written for Trino, Spark and BigQuery parse (see the parse step below), and
//    the Trino script, whose scalars are one-row tables, answers on DuckDB what kalc does.
import { spawnSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { runScript, duckdbFactory } from './engines.mjs';

const opt = Object.fromEntries(process.argv.slice(2).map((a) => a.split(/=(.*)/s).slice(0, 2)));
const engines = opt.engines.split(',');
const work = opt.work;
mkdirSync(work, { recursive: true });
const duckdb = duckdbFactory(opt.duckdb);
const engineOpts = { workDir: work, socketDir: opt.socket, psql: opt.psql, runAs: opt.runas, duckdb };
let failures = 0;
const fail = (what) => { console.log(`FAIL: ${what}`); ++failures; };
const kalc = (args, cwd = work) =>
  spawnSync(opt.kalc, args, { cwd, encoding: 'utf8', maxBuffer: 1 << 28 });
const tsvField = (s) => (/[\t\n\r"]|^ | $|^$/.test(s) ? `"${s.replaceAll('"', '""')}"` : s);
const writeTsv = (file, rows) => writeFileSync(file,
  'relation\tsource\ttarget\n' + rows.map((r) => r.map(tsvField).join('\t')).join('\n') + '\n');
// The values after the "@@ k" lines, each a sorted list of lines (blanks between names as tabs).
const blocks = (text, fromKalc) => {
  const out = {};
  let key = null;
  for (let line of text.split('\n')) {
    if (line.startsWith('@@ ')) { key = line; out[key] = []; continue; }
    if (key === null || line.trim() === '' || line === 'Set is empty') continue;
    out[key].push(fromKalc ? line.trim() : line);
  }
  for (const v of Object.values(out)) v.sort();
  return out;
};

// ---- Quoting.
const long = 'L'.repeat(300);
const nasty = ["a'b", 'c"d', 'e;f', 'g--h', "x'); DROP TABLE facts; --", 'i\nj', long];
const rows = [];
for (const n of nasty) rows.push(['calls', 'main', n], ['calls', n, 'exit']);
writeTsv(`${work}/base.tsv`, rows);
const quoting = ['gettsv "base.tsv"',
  'put "@@ 1"', '# ({ $1 } . calls)', 'put "@@ 2"', '{ $1 } . calls',
  'put "@@ 3"', '# ({ $3 } . calls)', 'put "@@ 4"', '# ((inv calls) . { $4 })',
  'put "@@ 5"', '# (head calls)', 'put "@@ 6"', '# ENT', 'put "@@ 7"', '# calls',
  'put "@@ 8"', '# rng (calls ^ (calls - ({ "main" } X { $3 })))', 'put "@@ 9"', '# ({ $2 } . calls)'].join('\n') + '\n';
writeFileSync(`${work}/q.kalc`, quoting);
// $2 is the long name as a script literal: kalc keeps such a literal apart from the long string
// the load made of the same text, so only the SQL answer is checked for it (the text matches).
const params = ["x'); DROP TABLE facts; --", long, 'g--h', "a'b"];
const want = blocks(kalc(['q.kalc', ...params]).stdout, true);
delete want['@@ 9'];
if (want['@@ 1']?.[0] !== '1' || want['@@ 3']?.[0] !== '1' || want['@@ 7']?.[0] !== '14')
  fail(`kalc's own answers to the quoting script: ${JSON.stringify(want)}`);
for (const engine of [...engines]) {
  const t = kalc(['--sql', engine, 'q.kalc', ...params]);
  if (t.status !== 0) { fail(`${engine}: quoting: kalc --sql: ${t.stderr}`); continue; }
  const r = await runScript(engine, `${work}/base.tsv`, t.stdout, engineOpts);
  const got = blocks(r.out, false);
  const longFound = got['@@ 9']?.[0];
  delete got['@@ 9'];
  if (!r.ok || JSON.stringify(got) !== JSON.stringify(want) || longFound !== '1')
    fail(`${engine}: quoting: ${r.err}\n  kalc ${JSON.stringify(want)}\n  got  ${JSON.stringify(got)} long ${longFound}`);
  else console.log(`${engine}: quoting agrees (${Object.keys(want).length} values; the long name found by its text)`);
}

// ---- Unrolled closures: a chain of 7 names has paths of 6 steps, so 6 rounds finish and 5 fail.
writeTsv(`${work}/chain.tsv`, [0, 1, 2, 3, 4, 5].map((i) => ['next', `n${i}`, `n${i + 1}`]));
writeFileSync(`${work}/c.kalc`, 'gettsv "chain.tsv"\nput "@@ 1"\n# (next+)\nput "@@ 2"\n# (next*)\n');
const chainWant = blocks(kalc(['c.kalc']).stdout, true);
for (const engine of engines) {
  for (const rounds of [5, 6]) {
    const t = kalc(['--sql', engine, '--rounds', String(rounds), 'c.kalc']);
    const r = await runScript(engine, `${work}/chain.tsv`, t.stdout, engineOpts);
    if (rounds === 5 && (r.ok || !/closure/.test(r.err)))
      fail(`${engine}: 5 rounds for a 6-step chain did not fail loudly: ${r.ok} ${r.err}`);
    if (rounds === 6 && (!r.ok || JSON.stringify(blocks(r.out, false)) !== JSON.stringify(chainWant)))
      fail(`${engine}: 6 rounds: ${r.err} ${r.out} want ${JSON.stringify(chainWant)}`);
  }
  console.log(`${engine}: unrolled closure checked at 5 and 6 rounds`);
}

// ---- Refusals: [script line, what the message must name].
const refused = [
  ['if # calls > 0 then', "'if'"], ['loop', "'loop'"], ['for e in DOM', "'for'"],
  ['exec "x.kalc"', "'exec'"], ['x := sysexec "ls"', "'sysexec'"], ['x := getenv HOME', 'getenv'],
  ['x := stc calls', "'stc'"], ['x := pick DOM', "'pick'"], ['showtree "a"', "'showtree'"],
  ['delrel calls', "'delrel'"], ['x := (calls', 'syntax'], ['x := # calls / 2', "'/'"],
  ['(# calls + 1)', 'arithmetic'], ['x := relnames', "'relnames'"],
];
for (const [line, named] of refused) {
  writeFileSync(`${work}/r.kalc`, `getdb "f.rsf"\n% a comment\n${line}\nput "after"\n`);
  const t = kalc(['--sql', 'duckdb', 'r.kalc']);
  if (t.status !== 1 || t.stdout !== '' || !t.stderr.includes('[r.kalc:3]') || !t.stderr.includes(named))
    fail(`refusal of ${line}: status ${t.status}, stdout ${JSON.stringify(t.stdout.slice(0, 80))}, stderr ${t.stderr}`);
}
console.log(`${refused.length} refusals checked`);

// ---- The dialects only parsed: each statement's query by node-sql-parser for that dialect
// (Spark by its Hive grammar, the nearest it has), the frame around it (CREATE TABLE .. AS,
// INSERT INTO .., DROP TABLE) by its exact pattern, since the parser's grammars lack them.
const sqlParser = async (db) => {
  const m = await import(`${opt.sqlparser}/build/${db}.js`);
  return new (m.default ?? m).Parser();
};
const parsers = { trino: 'trino', spark: 'hive', bigquery: 'bigquery' };
mkdirSync(`${work}/p`, { recursive: true });
spawnSync('cp', [`${work}/../rec/b0/s.kalc`, `${work}/../rec/b0/base.rsf`, `${work}/p/`]);
for (const [dialect, db] of Object.entries(parsers)) {
  const parser = await sqlParser(db);
  const sql = kalc(['--sql', dialect, '--rounds', '3', 's.kalc'], `${work}/p`).stdout +
    kalc(['--sql', dialect, 'q.kalc', ...params]).stdout;
  const statements = [];
  let cur = '', inString = false;
  for (let i = 0; i < sql.length; ++i) {  // split at ; outside string literals and comments
    const c = sql[i];
    if (!inString && c === '-' && sql[i + 1] === '-') { while (i < sql.length && sql[i] !== '\n') ++i; continue; }
    if (c === "'" && (dialect === 'trino' || sql[i - 1] !== '\\')) inString = !inString;
    if (c === ';' && !inString) { statements.push(cur.trim()); cur = ''; } else cur += c;
  }
  let parsed = 0, framed = 0;
  const gaps = new Map();
  for (const s of statements) {
    const m = /^(?:CREATE (?:TEMP )?TABLE kalc_\w+ AS |INSERT INTO kalc_\w+ )([\s\S]*)$/.exec(s);
    if (/^DROP TABLE (?:IF EXISTS )?kalc_\w+$/.test(s)) { ++framed; continue; }
    // The Trino and Hive grammars have no EXCEPT and INTERSECT: read as UNION, which stands in
    // the same place of the syntax, the rest of the query is still checked.
    const query = (m ? m[1] : s).replace(/ (EXCEPT|INTERSECT) (DISTINCT )?SELECT /g,
      dialect === 'bigquery' ? ' $1 $2SELECT ' : ' UNION SELECT ');
    try { parser.astify(query, { database: db }); ++parsed; }
    catch (e) { const k = e.message.slice(0, 60); gaps.set(k, (gaps.get(k) ?? 0) + 1); if (!gaps.has('first:' + k)) gaps.set('first:' + k, query.slice(0, 200)); }
  }
  const failed = [...gaps.entries()].filter(([k]) => !k.startsWith('first:'));
  console.log(`${dialect}: ${statements.length} statements, ${parsed} queries parsed by the ${db} grammar, ${framed} DROP frames, ${failed.reduce((a, [, n]) => a + n, 0)} unparsed`);
  for (const [k, n] of failed) console.log(`  unparsed x${n}: ${k} | e.g. ${gaps.get('first:' + k)}`);
  if (failed.length) fail(`${dialect}: queries the parser refuses`);
  if (parsed < 500) fail(`${dialect}: only ${parsed} queries parsed`);
}

// ---- The Trino script is standard SQL but for the name of its error function: DuckDB runs it
// (fail as error) and must answer every value as kalc does, counts and booleans included, which
// there come from one-row tables cross joined, not from subqueries in the select list.
if (engines.includes('duckdb')) {
  const want = blocks(kalc(['s.kalc'], `${work}/p`).stdout, true);
  for (const k of Object.keys(want)) want[k] = want[k].map((l) => l.split(/\s+/).join('\t')).sort();
  const t = kalc(['--sql', 'trino', '--rounds', '8', 's.kalc'], `${work}/p`);
  const r = await runScript('duckdb', `${work}/../rec/b0/base.tsv`,
    t.stdout.replaceAll('CAST(fail(', 'CAST(error('), engineOpts);
  const got = blocks(r.out, false);
  const differ = Object.keys(want).filter((k) => JSON.stringify(want[k]) !== JSON.stringify(got[k]));
  if (t.status !== 0 || !r.ok || differ.length || Object.keys(want).length < 100)
    fail(`trino on duckdb: ${t.stderr} ${r.err} ${differ.length} values differ, e.g. ${differ[0]}: kalc ${JSON.stringify(want[differ[0]])} got ${JSON.stringify(got[differ[0]])}`);
  else console.log(`trino on duckdb: ${Object.keys(want).length} values agree with kalc`);
}
process.exit(failures ? 1 : 0);
