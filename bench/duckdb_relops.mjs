// bench/duckdb_relops.mjs: the relational benchmark's queries in DuckDB, timed inside the process.
// Loads the tab-separated triples into tables calls(s, d) and refs(s, d), then runs every query
// as CREATE TABLE r AS <query>, timed, and counts and drops r outside the timing.
//
// Usage: node duckdb_relops.mjs MODULE_PATH IN.tsv RUNS SLOW_S THREADS LABEL SQL [LABEL SQL ...]
// Prints "= load <s> <rows>", then per query "= LABEL <median s> <rows of r> <runs>". A query
// whose first run takes longer than SLOW_S seconds is not repeated (runs is then 1). THREADS 0
// keeps DuckDB's own choice of threads.
const [modulePath, input, runsText, slowText, threadsText, ...cases] = process.argv.slice(2);
const runs = Number(runsText), slow = Number(slowText), threads = Number(threadsText);
const { DuckDBInstance } = await import(modulePath);
const instance = await DuckDBInstance.create(':memory:',
  threads > 0 ? { threads: String(threads) } : {});
const con = await instance.connect();
const quote = (s) => `'${s.replaceAll("'", "''")}'`;
const count = async (table) =>
  String((await con.runAndReadAll(`SELECT count(*) FROM ${table}`)).getRows()[0][0]);

let t0 = performance.now();
await con.run(
  `CREATE TABLE t AS SELECT * FROM read_csv(${quote(input)}, delim='\t', header=false, ` +
  `quote='', escape='', columns={'r': 'VARCHAR', 's': 'VARCHAR', 'd': 'VARCHAR'})`);
await con.run(`CREATE TABLE calls AS SELECT s, d FROM t WHERE r = 'calls'`);
await con.run(`CREATE TABLE refs AS SELECT s, d FROM t WHERE r = 'refs'`);
const rows = await count('t');
await con.run('DROP TABLE t');
console.log('= load', ((performance.now() - t0) / 1000).toFixed(4), rows);

const median = (v) => {
  const s = [...v].sort((a, b) => a - b), n = s.length;
  return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
};
for (let c = 0; c + 1 < cases.length; c += 2) {
  const [label, sql] = [cases[c], cases[c + 1]];
  const seconds = [];
  let result = '';
  for (let r = 0; r < runs; ++r) {
    t0 = performance.now();
    await con.run(`CREATE TABLE r AS ${sql}`);
    seconds.push((performance.now() - t0) / 1000);
    const n = await count('r');
    await con.run('DROP TABLE r');
    if (r > 0 && n !== result) {
      console.error(`duckdb_relops: ${label} gave ${result} rows, then ${n}`);
      process.exit(1);
    }
    result = n;
    if (seconds[0] > slow) break;
  }
  console.log('=', label, median(seconds).toFixed(4), result, seconds.length);
}
