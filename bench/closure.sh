#!/usr/bin/env bash
# bench/closure.sh: closures of real fact bases (calls+, include+, calls*) beside DuckDB's
# recursive query of the same closure and beside kalc's floor, a pass that writes as many pairs
# into the tuple table.
#
# Usage: bench/closure.sh FACTS_DIR   (the folder holding git.rsf, vim.rsf, ...; nothing runs
#                                      without it)
# For every NAME.rsf of BENCH_FACTS_NAMES (default "git vim") found in FACTS_DIR:
# - kalc: bench/closurebench in a fresh process, the statement "T := calls+" through RunCommand
#   BENCH_RUNS times (default 3): the first run (which pays for fresh memory), the median and
#   the median CPU time (less disturbed by other work on the machine);
# - model: closurebench rounds, the same closure round by round (the semi-naive iteration the
#   closure replaced, kept as the tests' model), in a fresh process: its median, and kalc's
#   speed-up over it (model/kalc); a first run over BENCH_SLOW seconds is not repeated;
# - floor: closurebench floor, the same number of tuples written through the table's tail, in a
#   fresh process: first run and median;
# - process: the whole kalc process running getdb and the closure (start, load, closure, exit),
#   wall time and peak resident memory (GNU time), and that peak in bytes a pair;
# - DuckDB (bench/duckdb_relops.mjs): the relation's pairs as table calls (and, for R*, every
#   tuple of the fact base as table refs), CREATE TABLE r AS a recursive UNION query, timed
#   inside the process; a first run over BENCH_SLOW seconds (default 60) is not repeated.
# kalc's result must be the model's, tuple for tuple in the same order (a checksum of the
# names; MISMATCH otherwise, and status 1). Ratios: the model's median over kalc's, kalc's median over the floor's median and over
# DuckDB's. The pair counts of kalc and
# DuckDB must agree (MISMATCH otherwise, and status 1). BENCH_SKIP as in relops.sh, with
# patterns duckdb/NAME/OPERATION and model/NAME/OPERATION (e.g. "duckdb/vim/*": minutes on
# this machine).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

facts=${1:-}
if [ -z "$facts" ]; then
  echo "closure: no facts folder given, skipped"
  exit 0
fi
closurebench="$root_dir/build/closurebench"
[ -x "$closurebench" ] && [ -x "$kalc" ] || { echo "bench: build first (make build)" >&2; exit 1; }
ensure_duckdb
ensure_gnu_time

runs=${BENCH_RUNS:-3}
slow=${BENCH_SLOW:-60}
work=$(mktemp -d "${TMPDIR:-/tmp}/kalc-closure.XXXXXX")
trap 'rm -rf "$work"' EXIT

star_sql="$closure_sql UNION SELECT s, s FROM refs UNION SELECT d, d FROM refs"

echo "closures of real fact bases: seconds; kalc and floor: first run and median of $runs"
echo "(load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores)"
format='%-5s %-9s %10s %8s %8s %8s %8s %9s %8s %8s %8s %8s %10s %8s %8s %8s  %s\n'
printf "$format" base operation pairs "kalc 1st" kalc "kalc cpu" model "floor 1st" floor process \
  "peak MB" "B/pair" duckdb m/kalc k/floor k/duckdb check
failed=0
for name in ${BENCH_FACTS_NAMES:-git vim}; do
  rsf="$facts/$name.rsf"
  [ -f "$rsf" ] || { echo "closure: $rsf not found, skipped"; continue; }
  for op in calls+ include+ 'calls*'; do
    rel=${op%?} kind=${op: -1}
    settle
    read -r _ k_first k_med pairs _ k_cpu k_sum _ < <("$closurebench" closure "$rsf" "$rel" \
      "$kind" "$runs")
    m_med="" m_sum=""
    if ! skipped "model/$name/$op"; then
      settle
      read -r _ m_med _ _ _ m_sum _ < <("$closurebench" rounds "$rsf" "$rel" "$kind" 1)
      if awk -v t="$m_med" -v s="$slow" 'BEGIN { exit !(t < s) }'; then
        settle
        read -r _ _ m_med _ < <("$closurebench" rounds "$rsf" "$rel" "$kind" "$runs")
      fi
    fi
    settle
    read -r _ f_first f_med _ _ < <("$closurebench" floor "$rsf" "$pairs" "$runs")
    printf 'getdb "%s"\nT := %s\n' "$rsf" "$op" > "$work/run.kalc"
    settle
    start=$EPOCHREALTIME
    peak=$(peak_kb "$kalc" "$work/run.kalc")
    end=$EPOCHREALTIME
    process=$(minus "$end" "$start")
    d="" d_pairs=""
    if ! skipped "duckdb/$name/$op"; then
      awk -F '\t' -v r="$rel" -v star="$kind" '$1 == r { print "calls\t" $2 "\t" $3 }
        star == "*" { print "refs\t" $2 "\t" $3 }' "$rsf" > "$work/in.tsv"
      sql=$closure_sql
      [ "$kind" = '*' ] && sql=$star_sql
      settle
      read -r _ _ d d_pairs _ < <(node "$bench_dir/duckdb_relops.mjs" "$duckdb_module" \
        "$work/in.tsv" "$runs" "$slow" 0 closure "$sql" | grep '^= closure')
    fi
    check=ok
    if [ -n "$d_pairs" ] && [ "$d_pairs" != "$pairs" ]; then
      check="MISMATCH duckdb $d_pairs"
      failed=1
    fi
    if [ -n "$m_sum" ] && [ "$m_sum" != "$k_sum" ]; then
      check="MISMATCH model's tuples or order"
      failed=1
    fi
    printf "$format" "$name" "$op" "$pairs" "$k_first" "$k_med" "$k_cpu" "${m_med:-skipped}" \
      "$f_first" "$f_med" "$process" \
      "$(awk -v k="$peak" 'BEGIN { printf "%.0f", k * 1024 / 1e6 }')" \
      "$(awk -v k="$peak" -v n="$pairs" 'BEGIN { printf "%.1f", k * 1024 / n }')" \
      "${d:-skipped}" "$([ -n "$m_med" ] && ratio "$m_med" "$k_med" || echo -)" \
      "$(ratio "$k_med" "$f_med")" "$([ -n "$d" ] && ratio "$k_med" "$d" || echo -)" \
      "$check"
  done
done
echo "(load after: $(cut -d' ' -f1-3 /proc/loadavg))"
exit $failed
