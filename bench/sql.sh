#!/bin/bash
# bench/sql.sh [FACTS_DIR]: kalc --sql's composition and closure run by DuckDB beside kalc's own
# time for the same statements, on a generated 1M-tuple base and on the RSF files of FACTS_DIR;
# and the time kalc takes to write a 100-line script as SQL. Medians of BENCH_RUNS (default 3);
# a DuckDB run over 30 s is not repeated. BENCH_SQL_STATEMENTS (separated by |) replaces the
# statements on the real bases, "calls o calls|contain+|include+" by default (calls+ of a real
# base takes DuckDB minutes here); the generated base gets "calls o calls|contain+" (its include+
# holds billions of pairs: kalc took 16 GB before it was stopped).
# kalc's figure is the script minus a run that only loads (start-up and load cancel); DuckDB's
# excludes its load. The results (counts) of both are printed, and must agree.
source "$(dirname "$0")/lib.sh"
runs=${BENCH_RUNS:-3}
ensure_duckdb
ensure_rsf_data 1000000 gen1m
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bases=("$data_dir/gen1m.rsf")
if [ -n "${1:-}" ]; then for f in "$1"/*.rsf; do [ -f "$f" ] && bases+=("$f"); done; fi
printf '%-14s %-12s %10s %10s %8s  %s\n' base statement kalc_s duckdb_s ratio "counts (kalc / duckdb)"
for base in "${bases[@]}"; do
  name=$(basename "$base" .rsf)
  tsv="$data_dir/sql-$name.tsv"
  if [ ! -s "$tsv" ]; then
    printf 'getdb "%s"\nputtsv "%s"\n' "$base" "$tsv" > "$work/mk.kalc"
    "$kalc" "$work/mk.kalc" > /dev/null
  fi
  printf 'getdb "%s"\n' "$base" > "$work/load.kalc"
  wanted=${BENCH_SQL_STATEMENTS:-calls o calls|contain+|include+}
  [ "$name" = gen1m ] && wanted="calls o calls|contain+"
  IFS='|' read -r -a statements <<< "$wanted"
  for stmt in "${statements[@]}"; do
    printf 'getdb "%s"\nx := %s\nput "@@"\n# x\n' "$base" "$stmt" > "$work/s.kalc"
    "$kalc" --sql duckdb "$work/s.kalc" > "$work/s.sql" || continue
    ks=()
    for ((r = 0; r < runs; ++r)); do
      full=$(time_cmd "$kalc" "$work/s.kalc"); load=$(time_cmd "$kalc" "$work/load.kalc")
      ks+=("$(minus "$full" "$load")")
    done
    kcount=$("$kalc" "$work/s.kalc" 2>/dev/null | tail -n 1 | tr -d ' ')
    read -r _ dsec dres < <(node "$bench_dir/duckdb_sql.mjs" "$duckdb_module" "$tsv" "$work/s.sql" "$runs")
    ksec=$(median "${ks[@]}")
    printf '%-14s %-12s %10s %10s %8s  %s / %s\n' "$name" "$stmt" "$ksec" "$dsec" \
      "$(ratio "$dsec" "$ksec")" "$kcount" "$(echo "$dres" | awk '{print $NF}')"
  done
done

# Writing SQL: a 100-line script of assignments, closures and counts.
{
  echo 'getdb "facts.rsf"'
  for ((i = 1; i <= 33; ++i)); do
    echo "a$i := (calls o inv calls) - ID"
    echo "b$i := (a$i + contain)+"
    echo "n$i := # (b$i ^ a$i) + # dom a$i"
  done
} > "$work/100.kalc"
printf 'getdb "facts.rsf"\n' > "$work/1.kalc"
ts=() idle=()
for ((r = 0; r < 11; ++r)); do
  ts+=("$(time_cmd "$kalc" --sql duckdb "$work/100.kalc")")
  idle+=("$(time_cmd "$kalc" --sql duckdb "$work/1.kalc")")
done
echo "translate a 100-line script to SQL: $(minus "$(median "${ts[@]}")" "$(median "${idle[@]}")") s" \
  "(process $(median "${ts[@]}") s, minus a one-line script's $(median "${idle[@]}") s; medians of 11)"
