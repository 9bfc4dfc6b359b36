#!/usr/bin/env bash
# bench/run.sh: RSF loading (getdb) and writing (putdb) against two peers that load the same
# triples: the sqlite3 shell (.import of the tab-separated copy into an in-memory table, then
# .output of a SELECT) and DuckDB (read_csv into an in-memory table, then COPY), side by side
# in each round.
#
# kalc (bench/rsfbench: getdb and putdb called in a fresh process) and DuckDB are timed inside
# their processes, start-up excluded; the sqlite3 shell as a process minus an idle run of it in
# the same round. Figures are medians over the rounds; the ratio is kalc's time over the peer's
# (below 1: kalc is faster).
#
# Environment: BENCH_SIZES (default "100k 1m 10m"), BENCH_RUNS (rounds per size; default 9 for
# 100k, 5 for 1m, 3 for 10m).
#
# Usage: bench/run.sh [rsf] [relops]: the sections to run, by default both. relops is
# bench/relops.sh, relational statements through the language against the same peers; its own
# BENCH_* variables are described at its top.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

sections=" ${*:-rsf relops tree} "
for s in $sections; do
  case $s in rsf | relops | tree) ;; *) echo "usage: bench/run.sh [rsf] [relops] [tree]" >&2; exit 2 ;; esac
done
# tree: showtree, puttoc and putdb of a generated 1M-tuple contain tree (fan-out 10) in one
# process, medians of BENCH_RUNS (default 5) rounds.
if [[ $sections == *" tree "* ]]; then
  tree_work=$(mktemp -d "${TMPDIR:-/tmp}/kalc-tree.XXXXXX")
  "$(dirname "$0")/../build/treebench" 1000000 "$tree_work" "${BENCH_RUNS:-5}" 2>/dev/null |
    awk 'function med(x, n,  i, j, t) { for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++)
           if (x[j] < x[i]) { t = x[i]; x[i] = x[j]; x[j] = t }; return x[int((n + 1) / 2)] }
         { a[NR] = $1; b[NR] = $2; c[NR] = $3 }
         END { printf "tree 1m tuples, medians of %d rounds: showtree %.3f s, puttoc %.3f s, putdb %.3f s\n",
               NR, med(a, NR), med(b, NR), med(c, NR) }'
  rm -rf "$tree_work"
  sections=${sections/ tree / }
  [[ $sections =~ [a-z] ]] || exit 0
fi
relops_section() { [[ $sections != *" relops "* ]] || "$bench_dir/relops.sh"; }
if [[ $sections != *" rsf "* ]]; then
  relops_section
  exit
fi

[ -x "$rsfbench" ] && [ -x "$rsfgen" ] || { echo "bench: build first (make build)" >&2; exit 1; }
ensure_sqlite3
ensure_duckdb

work=$(mktemp -d "${TMPDIR:-/tmp}/kalc-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

tuples_of() { case $1 in 100k) echo 100000 ;; 1m) echo 1000000 ;; 10m) echo 10000000 ;;
  *) echo "bench: unknown size $1" >&2; exit 1 ;; esac; }

printf '%-6s %-8s %10s %9s %10s %9s %12s %12s\n' size tool "load s" "MB/s" "put s" "MB/s" \
  "load ratio" "put ratio"
for size in ${BENCH_SIZES:-100k 1m 10m}; do
  n=$(tuples_of "$size")
  name="rsf_$size"
  ensure_rsf_data "$n" "$name"
  rsf="$data_dir/$name.rsf"
  tsv="$data_dir/$name.tsv"
  bytes=$(file_size "$rsf")
  runs=${BENCH_RUNS:-$(case $size in 10m) echo 3 ;; 1m) echo 5 ;; *) echo 9 ;; esac)}

  sql_make='CREATE TABLE t(r TEXT, s TEXT, d TEXT);'
  printf '%s\n' "$sql_make" > "$work/idle.sql"
  printf '%s\n.mode tabs\n.import "%s" t\n' "$sql_make" "$tsv" > "$work/load.sql"
  printf '%s\n.mode tabs\n.import "%s" t\n.output "%s"\nSELECT * FROM t;\n' "$sql_make" "$tsv" \
    "$work/out.sqlite.tsv" > "$work/put.sql"

  kl=() kp=() sl=() sp=() dl=() dp=()
  for ((r = 1; r <= runs; r++)); do
    read -r load put tuples < <("$rsfbench" "$rsf" "$work/out.rsf")
    [ "$tuples" = "$n" ] || { echo "bench: kalc loaded $tuples tuples, not $n" >&2; exit 1; }
    kl+=("$load") kp+=("$put")
    idle=$(time_cmd sqlite3 :memory: -init "$work/idle.sql" < /dev/null)
    load=$(time_cmd sqlite3 :memory: -init "$work/load.sql" < /dev/null)
    put=$(time_cmd sqlite3 :memory: -init "$work/put.sql" < /dev/null)
    sl+=("$(minus "$load" "$idle")") sp+=("$(minus "$put" "$load")")
    read -r load put rows < <(node "$bench_dir/duckdb_rsf.mjs" "$duckdb_module" "$tsv" \
      "$work/out.duckdb.tsv")
    dl+=("$load") dp+=("$put")
  done

  # The three wrote back the same triples: same bytes, one tab-separated line per tuple.
  for out in out.rsf out.sqlite.tsv out.duckdb.tsv; do
    cmp -s "$tsv" "$work/$out" || { echo "bench: $out differs from $tsv" >&2; exit 1; }
  done
  [ "$rows" = "$n" ] || { echo "bench: DuckDB loaded $rows rows, not $n" >&2; exit 1; }
  rm -f "$work"/out.*

  k_load=$(median "${kl[@]}") k_put=$(median "${kp[@]}")
  line() {  # tool load put [ratio columns]
    printf '%-6s %-8s %10s %9s %10s %9s %12s %12s\n' "$size" "$1" "$2" "$(mbps "$bytes" "$2")" \
      "$3" "$(mbps "$bytes" "$3")" "$4" "$5"
  }
  line kalc "$k_load" "$k_put" "" ""
  s_load=$(median "${sl[@]}") s_put=$(median "${sp[@]}")
  line sqlite3 "$s_load" "$s_put" "$(ratio "$k_load" "$s_load")" "$(ratio "$k_put" "$s_put")"
  d_load=$(median "${dl[@]}") d_put=$(median "${dp[@]}")
  line duckdb "$d_load" "$d_put" "$(ratio "$k_load" "$d_load")" "$(ratio "$k_put" "$d_put")"
  echo "       ($runs rounds; $(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }') MB, $n tuples)"
done

echo
relops_section
