// bench/duckdb_sql.mjs: an SQL script that kalc --sql wrote, run by DuckDB over facts(rel, src,
// trg) loaded from a puttsv file; the load is outside the timing.
// Usage: node duckdb_sql.mjs MODULE_PATH IN.tsv SCRIPT.sql RUNS (a first run over 30 s is the
// only one)
// Prints "= <median seconds> <rows of the last result>".
import { readFileSync } from 'node:fs';
const [modulePath, input, scriptFile, runsText] = process.argv.slice(2);
const { DuckDBInstance } = await import(modulePath);
const instance = await DuckDBInstance.create(':memory:');
const con = await instance.connect();
await con.run(`CREATE TABLE facts AS SELECT relation AS rel, source AS src, target AS trg FROM ` +
  `read_csv('${input.replaceAll("'", "''")}', delim='\t', header=true, quote='"', escape='"', all_varchar=true)`);
const sql = readFileSync(scriptFile, 'utf8');
const seconds = [];
let last = '';
for (let r = 0; r < Number(runsText); ++r) {
  const t0 = performance.now();
  const statements = await con.extractStatements(sql);
  for (let i = 0; i < statements.count; ++i) {
    const reader = await (await statements.prepare(i)).runAndReadAll();
    if (reader.statementType === 1) last = reader.getRowsJS().map((row) => row.join('\t')).join(' ');
  }
  seconds.push((performance.now() - t0) / 1000);
  if (seconds[0] > 30) break;  // a slow first run is not repeated
}
seconds.sort((a, b) => a - b);
const n = seconds.length;
console.log('=', (n % 2 ? seconds[(n - 1) / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2).toFixed(4), last);
