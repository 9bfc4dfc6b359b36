// bench/duckdb_rsf.mjs: loads a tab-separated triple file into an in-memory DuckDB table and
// writes it back, timing both steps inside the process (start-up excluded).
// Usage: node duckdb_rsf.mjs MODULE_PATH IN.tsv OUT.tsv  ->  prints "<load s> <write s> <rows>"
const [modulePath, input, output] = process.argv.slice(2);
const { DuckDBInstance } = await import(modulePath);
const instance = await DuckDBInstance.create(':memory:');
const con = await instance.connect();
const quote = (s) => `'${s.replaceAll("'", "''")}'`;
const t0 = performance.now();
await con.run(
  `CREATE TABLE t AS SELECT * FROM read_csv(${quote(input)}, delim='\t', header=false, ` +
  `quote='', escape='', columns={'r': 'VARCHAR', 's': 'VARCHAR', 'd': 'VARCHAR'})`);
const t1 = performance.now();
await con.run(`COPY t TO ${quote(output)} (FORMAT csv, DELIMITER '\t', HEADER false, QUOTE '')`);
const t2 = performance.now();
const rows = (await con.runAndReadAll('SELECT count(*) FROM t')).getRows()[0][0];
console.log(((t1 - t0) / 1000).toFixed(4), ((t2 - t1) / 1000).toFixed(4), String(rows));
