// tests/sql/differential.mjs: kalc against the SQL engines on random scripts. Each batch is a
// random small fact base (duplicates, self-loops, cycles) and a script of random statements over
// every operator the SQL writer translates, nested, with variables from earlier lines. kalc runs
// the script; kalc --sql writes it as SQL and each engine runs that once per batch. Every value
// is compared as a bag of lines, so sets and counts (duplicates included) must agree.
//
// Usage: node differential.mjs KEY=VALUE ...
//   kalc=PATH seed=N batches=N per=N engines=sqlite,duckdb,postgresql rounds=N (0: recursive)
//   work=DIR duckdb=MODULE psql=PATH socket=DIR runas=USER
// Prints one summary line per engine; exits 1 on any mismatch or engine failure.
import { spawnSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { runScript, duckdbFactory } from './engines.mjs';

const opt = Object.fromEntries(process.argv.slice(2).map((a) => a.split(/=(.*)/s).slice(0, 2)));
const seed = Number(opt.seed ?? 1), batches = Number(opt.batches ?? 10), per = Number(opt.per ?? 100);
const engines = (opt.engines ?? 'sqlite').split(',').filter(Boolean);
const rounds = Number(opt.rounds ?? 0);
const work = opt.work;
mkdirSync(work, { recursive: true });

function rng(s) {  // mulberry32
  return () => {
    s |= 0; s = (s + 0x6d2b79f5) | 0;
    let t = Math.imul(s ^ (s >>> 15), 1 | s);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function generate(rand) {
  const pick = (a) => a[Math.floor(rand() * a.length)];
  const nNames = 3 + Math.floor(rand() * 5);
  const names = Array.from({ length: nNames }, (_, i) => `n${i}`);
  const rels = ['r0', 'r1', 'r2', 'r3'];
  const facts = [];
  for (const r of rels) {
    const k = 1 + Math.floor(rand() * 8);
    for (let i = 0; i < k; ++i) {
      const t = [r, pick(names), rand() < 0.15 ? null : pick(names)];
      if (t[2] === null) t[2] = t[1];  // a self-loop
      facts.push(t);
      if (rand() < 0.2) facts.push([...t]);  // a duplicate
    }
  }
  for (let i = facts.length - 1; i > 0; --i) {  // shuffle: duplicates apart
    const j = Math.floor(rand() * (i + 1));
    [facts[i], facts[j]] = [facts[j], facts[i]];
  }
  const vars = { rel: [], set: [], count: [], bool: [] };
  const lit = () => `"${pick(names)}"`;
  const relName = () => (vars.rel.length && rand() < 0.3 ? pick(vars.rel) : pick(rels));
  const R = (d) => {
    if (d <= 0 || rand() < 0.25) {
      const x = rand();
      if (x < 0.05) return ['ID'];
      if (x < 0.08) return ['EMPTYREL'];
      return [relName()];
    }
    const c = Math.floor(rand() * 16);
    switch (c) {
      case 0: return ['(', ...R(d - 1), '+', ...R(d - 1), ')'];
      case 1: return ['(', ...R(d - 1), '-', ...R(d - 1), ')'];
      case 2: return ['(', ...R(d - 1), '^', ...R(d - 1), ')'];
      case 3: return ['(', ...R(d - 1), 'o', ...R(d - 1), ')'];
      case 4: return ['inv', ...R(d - 1)];
      case 5: return ['(', '(', ...R(d - 1), ')', '+', ')'];
      case 6: return ['(', '(', ...R(d - 1), ')', '*', ')'];
      case 7: return ['id', ...S(d - 1)];
      case 8: return ['(', ...S(d - 1), 'X', ...S(d - 1), ')'];
      case 9: return ['(', ...S(d - 1), 'outdegree', ...R(d - 1), ')'];
      case 10: return ['(', ...S(d - 1), 'indegree', ...R(d - 1), ')'];
      case 11: return [pick(['head', 'tail']), relName()];
      case 12: return ['(', lit(), ':', ')'];
      case 13: return ['(', ':', lit(), ')'];
      case 14: return ['(', ...R(d - 1), '-', 'ID', ')'];
      default: return ['(', ...R(d - 1), '*', ...R(d - 1), ')'];
    }
  };
  const S = (d) => {
    if (d <= 0 || rand() < 0.25) {
      const x = rand();
      if (vars.set.length && x < 0.3) return [pick(vars.set)];
      if (x < 0.4) return [pick(['DOM', 'RNG', 'ENT', 'EMPTYSET'])];
      if (x < 0.45) return ['{', '}'];
      const k = 1 + Math.floor(rand() * 3), e = [];
      for (let i = 0; i < k; ++i) e.push(...(i ? [','] : []), lit());
      return ['{', ...e, '}'];
    }
    const c = Math.floor(rand() * 8);
    switch (c) {
      case 0: return ['(', ...S(d - 1), '+', ...S(d - 1), ')'];
      case 1: return ['(', ...S(d - 1), '-', ...S(d - 1), ')'];
      case 2: return ['(', ...S(d - 1), '^', ...S(d - 1), ')'];
      case 3: return ['(', ...S(d - 1), '.', ...R(d - 1), ')'];
      case 4: return ['(', ...R(d - 1), '.', ...S(d - 1), ')'];
      default: return [pick(['dom', 'rng', 'ent']), ...R(d - 1)];
    }
  };
  const N = (d) => {
    const x = rand();
    if (vars.count.length && x < 0.2) return [pick(vars.count)];
    if (x < 0.35) return [String(Math.floor(rand() * 12))];
    if (x < 0.5 && d > 0) return ['(', ...N(d - 1), pick(['+', '-', '*']), ...N(d - 1), ')'];
    return ['#', ...(rand() < 0.5 ? R(d - 1) : S(d - 1))];
  };
  const cmp = () => pick(['==', '~=', '<', '<=', '>', '>=']);
  const B = (d) => {
    const c = Math.floor(rand() * 7);
    if (vars.bool.length && c === 0) return [pick(vars.bool)];
    if (c <= 1) return ['(', ...R(d - 1), cmp(), ...R(d - 1), ')'];
    if (c === 2) return ['(', ...S(d - 1), cmp(), ...S(d - 1), ')'];
    if (c === 3) return ['(', ...N(d - 1), cmp(), ...N(d - 1), ')'];
    if (c === 4 && d > 0) return ['(', ...B(d - 1), pick(['and', 'or']), ...B(d - 1), ')'];
    if (c === 5 && d > 0) return ['not', ...B(d - 1)];
    return ['(', ...R(d - 1), cmp(), ...R(d - 1), ')'];
  };
  const lines = ['getdb "base.rsf"'];
  for (let k = 1; k <= per; ++k) {
    let kind, tokens;
    for (;;) {
      kind = pick(['rel', 'rel', 'rel', 'set', 'set', 'count', 'bool']);
      const d = 1 + Math.floor(rand() * 3);
      tokens = kind === 'rel' ? R(d) : kind === 'set' ? S(d) : kind === 'count'
        ? ['#', ...(rand() < 0.5 ? R(d) : S(d))] : B(d);
      if (tokens.length <= 27 && tokens.join(' ').length < 200) break;
    }
    // One statement in four is an assignment (a table in SQL, a variable later lines use),
    // printed as a lone variable; the others are bare expressions.
    if (rand() < 0.25) {
      const v = `v${k}`;
      lines.push(`${v} := ${tokens.join(' ')}`, `put "@@ ${k}"`, v);
      vars[kind].push(v);
    } else {
      lines.push(`put "@@ ${k}"`, tokens.join(' '));
    }
  }
  return { facts, script: lines.join('\n') + '\n' };
}

// Blocks of output lines, by the "@@ k" lines before them, each sorted.
function blocks(text, fromKalc) {
  const out = new Map();
  let key = null;
  for (let line of text.split('\n')) {
    if (line.startsWith('@@ ')) { key = line; out.set(key, []); continue; }
    if (key === null || line.trim() === '') continue;
    if (fromKalc && line === 'Set is empty') continue;
    line = fromKalc ? line.trim().split(/\s+/).join('\t') : line.replaceAll(' ', '\t');
    out.get(key).push(line);
  }
  for (const v of out.values()) v.sort();
  return out;
}

const duckdb = opt.duckdb ? duckdbFactory(opt.duckdb) : null;
const stats = Object.fromEntries(engines.map((e) => [e, { compared: 0, mismatches: 0, failures: 0, seconds: 0 }]));
let failed = false;
for (let b = 0; b < batches; ++b) {
  const s = seed * 100003 + b;
  const { facts, script } = generate(rng(s));
  const dir = `${work}/b${b}`;
  mkdirSync(dir, { recursive: true });
  writeFileSync(`${dir}/base.rsf`, facts.map((t) => t.join(' ')).join('\n') + '\n');
  writeFileSync(`${dir}/base.tsv`, 'relation\tsource\ttarget\n' + facts.map((t) => t.join('\t')).join('\n') + '\n');
  writeFileSync(`${dir}/s.kalc`, script);
  const k = spawnSync(opt.kalc, ['s.kalc'], { cwd: dir, encoding: 'utf8', maxBuffer: 1 << 28 });
  const expected = blocks(k.stdout, true);
  for (const engine of engines) {
    const args = ['--sql', engine, ...(rounds > 0 ? ['--rounds', String(rounds)] : []), 's.kalc'];
    const t = spawnSync(opt.kalc, args, { cwd: dir, encoding: 'utf8', maxBuffer: 1 << 28 });
    if (t.status !== 0) {
      console.log(`${engine}: seed ${s}: kalc --sql failed: ${t.stderr.trim()}`);
      stats[engine].failures++; failed = true; continue;
    }
    const t0 = performance.now();
    const r = await runScript(engine, `${dir}/base.tsv`, t.stdout,
      { workDir: dir, socketDir: opt.socket, psql: opt.psql, runAs: opt.runas, duckdb });
    stats[engine].seconds += (performance.now() - t0) / 1000;
    if (!r.ok) {
      writeFileSync(`${dir}/${engine}.sql`, t.stdout);
      console.log(`${engine}: seed ${s}: engine failed: ${r.err.trim().slice(0, 400)} (${dir})`);
      stats[engine].failures++; failed = true; continue;
    }
    const got = blocks(r.out, false);
    for (const [key, want] of expected) {
      stats[engine].compared++;
      const have = got.get(key) ?? ['(missing)'];
      if (have.join('\n') !== want.join('\n')) {
        stats[engine].mismatches++; failed = true;
        if (stats[engine].mismatches <= 5) {
          const lines = script.split('\n'), at = lines.indexOf(`put "${key}"`);
          const line = lines[at - 1]?.startsWith(`v${key.slice(3)} :=`) ? lines[at - 1] : lines[at + 1];
          writeFileSync(`${dir}/${engine}.sql`, t.stdout);
          console.log(`${engine}: seed ${s} ${key}: ${line}\n  kalc: ${JSON.stringify(want)}\n  ${engine}: ${JSON.stringify(have)}`);
        }
      }
    }
  }
}
for (const [e, st] of Object.entries(stats))
  console.log(`${e}: ${st.compared} values compared, ${st.mismatches} mismatches, ${st.failures} failed batches, ${st.seconds.toFixed(1)} s in the engine (seed ${seed}, ${batches} batches of ${per}, ${rounds > 0 ? `unrolled ${rounds} rounds` : 'recursive'})`);
process.exit(failed ? 1 : 0);
