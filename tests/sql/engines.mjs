// tests/sql/engines.mjs: runs SQL scripts on the three engines the tests start, over a table
// facts(rel, src, trg) loaded from a file that puttsv writes. Every engine prints the rows of
// each result as tab-separated lines, so outputs compare line by line.
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';

// engine: 'sqlite' | 'duckdb' | 'postgresql'; pg: { socketDir, runAs } for PostgreSQL.
// Returns { ok, out, err }.
export async function runScript(engine, tsv, sql, opts) {
  if (engine === 'sqlite') {
    const input = `.mode tabs\n.headers off\n.bail on\n.import ${tsv} facts_in\n` +
      'CREATE TABLE facts AS SELECT relation AS rel, source AS src, target AS trg FROM facts_in;\n' +
      sql;
    const r = spawnSync('sqlite3', [':memory:'], { input, encoding: 'utf8', maxBuffer: 1 << 30 });
    return { ok: r.status === 0 && !/Error|error/.test(r.stderr), out: r.stdout, err: r.stderr };
  }
  if (engine === 'postgresql') {
    const file = `${opts.workDir}/script.sql`;
    writeFileSync(file, 'BEGIN;\nCREATE TABLE facts (rel TEXT, src TEXT, trg TEXT);\n' +
      `\\copy facts FROM '${tsv}' WITH (FORMAT csv, DELIMITER E'\\t', HEADER true, QUOTE '"')\n` +
      sql + '\nROLLBACK;\n');
    const args = ['-X', '-q', '-A', '-t', '-F', '\t', '-v', 'ON_ERROR_STOP=1', '-h',
      opts.socketDir, '-d', 'postgres', '-f', file];
    const r = opts.runAs
      ? spawnSync('runuser', ['-u', opts.runAs, '--', opts.psql, ...args],
        { encoding: 'utf8', maxBuffer: 1 << 30 })
      : spawnSync(opts.psql, args, { encoding: 'utf8', maxBuffer: 1 << 30 });
    return { ok: r.status === 0, out: r.stdout, err: r.stderr };
  }
  const con = await opts.duckdb();
  const lines = [];
  try {
    await con.run('DROP TABLE IF EXISTS facts');
    await con.run(`CREATE TABLE facts AS SELECT relation AS rel, source AS src, target AS trg ` +
      `FROM read_csv('${tsv.replaceAll("'", "''")}', delim='\t', header=true, quote='"', ` +
      `escape='"', all_varchar=true)`);
    // Statements that show nothing run together (one call each run of them is far cheaper
    // than a call per statement); each SELECT runs alone, so its rows come in order.
    let pending = '';
    for (const st of splitStatements(sql)) {
      if (/^(SELECT|WITH)\b/.test(st)) {
        if (pending) await con.run(pending);
        pending = '';
        const reader = await con.runAndReadAll(st);
        for (const row of reader.getRowsJS()) lines.push(row.map((v) => String(v)).join('\t'));
      } else {
        pending += st + ';\n';
      }
    }
    if (pending) await con.run(pending);
  } catch (e) {
    return { ok: false, out: lines.join('\n'), err: String(e.message || e) };
  }
  return { ok: true, out: lines.length ? lines.join('\n') + '\n' : '', err: '' };
}

// A DuckDB connection factory: a fresh in-memory database per call.
export function duckdbFactory(modulePath) {
  return async () => {
    const { DuckDBInstance } = await import(modulePath);
    const instance = await DuckDBInstance.create(':memory:', { threads: '1' });
    return instance.connect();
  };
}

// The statements of a script in the standard dialects: split at ; outside string literals
// (quotes doubled inside) and comments, each without its comment lines.
export function splitStatements(sql) {
  const out = [];
  let cur = '', quoted = false;
  for (let i = 0; i < sql.length; ++i) {
    const c = sql[i];
    if (!quoted && c === '-' && sql[i + 1] === '-') {
      while (i < sql.length && sql[i] !== '\n') ++i;
      continue;
    }
    if (c === "'") quoted = !quoted;
    if (c === ';' && !quoted) {
      if (cur.trim()) out.push(cur.trim());
      cur = '';
    } else {
      cur += c;
    }
  }
  if (cur.trim()) out.push(cur.trim());
  return out;
}
