#!/usr/bin/env bash
# bench/relops.sh: relational operations through kalc's language, side by side with two peers on
# the same pairs: the sqlite3 shell and DuckDB (through its node package).
#
# Graphs (bench/graphgen, written once into bench/data as RSF and tab-separated triples):
# "random" (calls: N distinct pairs over 2N nodes; refs: N pairs, half of them copies of pairs
# of calls), "dag" (35 layers, one edge from each node to the next layer, N edges) and "chains"
# (chains of 1,000 edges, N / 100 edges in all), for each size N.
#
# What is timed, start-up and loading excluded:
# - kalc (bench/langbench): each statement passed to RunCommand after getdb, so its time counts
#   copying the operands into temporaries, the operation, copying the value into the variable
#   and freeing the temporaries; the variable is deleted (delrel / clearset) between runs,
#   untimed.
# - sqlite3: the shell kept open on an in-memory database loaded from the tab-separated copy
#   (.import; tables calls(s, d) and refs(s, d) of text, an index on calls(s) built while
#   loading, temp_store in memory); each query runs as CREATE TABLE r AS <query>, timed with
#   .timer ("Run Time: real"); r is counted and dropped untimed.
# - DuckDB (bench/duckdb_relops.mjs): the same tables (VARCHAR) and the same CREATE TABLE r AS
#   <query>, timed inside the process.
# Every figure is the median over the runs; a ratio is kalc's median over the peer's (below 1:
# kalc is faster). "kalc 1st" is kalc's first run alone, which also pays for growing the tuple
# table and its scratch arrays to the size the statement needs (the peers' first runs have
# their own warm-up; it is in no median once there are three runs or more).
#
# Pair check: the three must agree on the number of distinct result pairs (elements, for the
# projection). SQL's UNION, INTERSECT, EXCEPT, DISTINCT and recursive UNION give sets; kalc's
# difference keeps the duplicates of its left operand, but calls holds no pair twice, and
# langbench counts the distinct pairs of every kalc result anyway (a result that holds more
# tuples than pairs is shown). A disagreement is marked MISMATCH and the script ends with
# status 1.
#
# Environment:
#   BENCH_REL_SIZES       sizes to run (default "100k 1m"; "10m" is accepted but untried: its
#                         closures run to tens of millions of pairs)
#   BENCH_REL_RUNS        runs per statement and tool (default 5 for 100k, 3 for larger sizes)
#   BENCH_SLOW            seconds; a peer query whose first run takes longer is not repeated and
#                         its single time is shown with "(1 run)" (default 30)
#   BENCH_SKIP            peer cases not to run at all, blank-separated tool/size/graph/operation
#                         patterns (shell globs), e.g. "sqlite3/1m/dag/closure" (one to three
#                         minutes, the longest case by far) or "*/1m/*/closure"; a skipped case
#                         shows "skipped" (default: none). make bench takes about ten minutes
#                         with both sections and nothing skipped.
#   BENCH_DUCKDB_THREADS  threads DuckDB may use (default 0: its own choice, every core)
set -euo pipefail
source "$(dirname "$0")/lib.sh"

graphgen="$root_dir/build/graphgen"
langbench="$root_dir/build/langbench"
[ -x "$graphgen" ] && [ -x "$langbench" ] || { echo "bench: build first (make build)" >&2; exit 1; }
ensure_sqlite3
ensure_duckdb

slow=${BENCH_SLOW:-30}
threads=${BENCH_DUCKDB_THREADS:-0}

edges_of() { case $1 in 100k) echo 100000 ;; 1m) echo 1000000 ;; 10m) echo 10000000 ;;
  *) echo "bench: unknown size $1" >&2; exit 1 ;; esac; }

# The cases of each graph, in threes: operation, kalc statement, SQL query.
cases_random=(
  compose   "C := calls o calls"
  "SELECT DISTINCT a.s, b.d FROM calls a JOIN calls b ON a.d = b.s"
  union     "U := calls + refs"     "SELECT s, d FROM calls UNION SELECT s, d FROM refs"
  intersect "I := calls ^ refs"     "SELECT s, d FROM calls INTERSECT SELECT s, d FROM refs"
  minus     "D := calls - refs"     "SELECT s, d FROM calls EXCEPT SELECT s, d FROM refs"
  project   "P := dom refs . calls" "SELECT DISTINCT d FROM calls WHERE s IN (SELECT s FROM refs)"
  dedup     "V := calls + calls"
  "SELECT DISTINCT s, d FROM (SELECT s, d FROM calls UNION ALL SELECT s, d FROM calls)"
  closure   "T := calls +"          "$closure_sql"
)
cases_dag=("${cases_random[@]:0:3}" "${cases_random[@]:18:3}")
cases_chains=("${cases_random[@]:18:3}")
# BENCH_SKIP names cases as tool/size/graph/operation (skipped, in lib.sh).

ensure_graph() {  # shape size -> data/graph_<shape>_<size>.{rsf,tsv}, kept while graphgen is older
  local shape=$1 size=$2 base="$data_dir/graph_$1_$2"
  mkdir -p "$data_dir"
  if [ ! -s "$base.rsf" ] || [ ! -s "$base.tsv" ] || [ "$graphgen" -nt "$base.rsf" ]; then
    echo "generating graph_${shape}_$size" >&2
    "$graphgen" "$shape" "$(edges_of "$size")" "$base.rsf.part" "$base.tsv.part"
    mv "$base.rsf.part" "$base.rsf"
    mv "$base.tsv.part" "$base.tsv"
  fi
}

# ---- sqlite3, kept open as a coprocess so that each query's first run can decide on the rest.
sql_start() {
  coproc SQL { sqlite3 :memory: 2>&1; }
}
sql_stop() {
  printf '.quit\n' >&"${SQL[1]}"
  wait "$SQL_PID" 2> /dev/null || true
}
# Sends commands and prints the shell's output up to a marker; fails on an error message.
sql() {
  printf '%s\n.print @@end\n' "$1" >&"${SQL[1]}"
  local line failed=0
  while IFS= read -r line <&"${SQL[0]}"; do
    [ "$line" = @@end ] && break
    case $line in *rror*) failed=1 ;; esac
    printf '%s\n' "$line"
  done
  [ $failed = 0 ] || { echo "bench: sqlite3 failed on: $1" >&2; return 1; }
}
# Prints "= LABEL median count runs" for each query, "= load s rows" first, like the others.
sqlite_cases() {  # tsv runs label sql [label sql ...]
  local tsv=$1 runs=$2 out start end
  shift 2
  start=$EPOCHREALTIME
  sql "PRAGMA temp_store = MEMORY;
CREATE TABLE t(r TEXT, s TEXT, d TEXT);
.mode tabs
.import \"$tsv\" t
CREATE TABLE calls AS SELECT s, d FROM t WHERE r = 'calls';
CREATE TABLE refs AS SELECT s, d FROM t WHERE r = 'refs';
DROP TABLE t;
CREATE INDEX calls_s ON calls(s);" > /dev/null
  end=$EPOCHREALTIME
  echo "= load $(minus "$end" "$start")" \
    "$(sql "SELECT (SELECT count(*) FROM calls) + (SELECT count(*) FROM refs);")"
  while [ $# -ge 2 ]; do
    local label=$1 query=$2 times=() count="" r
    shift 2
    for ((r = 1; r <= runs; r++)); do
      out=$(sql ".timer on
CREATE TABLE r AS $query;
.timer off
SELECT count(*) FROM r;
DROP TABLE r;")
      times+=("$(awk '/^Run Time: real/ { print $4; exit }' <<< "$out")")
      local n
      n=$(tail -n 1 <<< "$out")
      [ -z "$count" ] || [ "$n" = "$count" ] || {
        echo "bench: sqlite3 $label gave $count rows, then $n" >&2; exit 1; }
      count=$n
      awk -v t="${times[0]}" -v s="$slow" 'BEGIN { exit !(t > s) }' && break
    done
    echo "= $label $(median "${times[@]}") $count ${#times[@]}"
  done
}

# ---- The table.
declare -A kalc_t kalc_n kalc_tuples kalc_first
declare -A sqlite_t sqlite_n sqlite_runs duck_t duck_n duck_runs
mismatches=0
row_format='%-5s %-7s %8s %-10s %9s %9s %16s %16s %8s %8s %10s  %s\n'

# Reads "= label s count runs [tuples first]" lines into the arrays named by the prefix.
collect() {
  local prefix=$1 eq label s n runs tuples first
  while read -r eq label s n runs tuples first; do
    [ "$eq" = "=" ] && [ "$label" != load ] || continue
    eval "${prefix}_t[\$label]=\$s; ${prefix}_n[\$label]=\$n"
    case $prefix in
      kalc) kalc_tuples[$label]=$tuples kalc_first[$label]=$first ;;
      *) eval "${prefix}_runs[\$label]=\$runs" ;;
    esac
  done
}

peer_cell() {  # seconds runs -> "1.2345", "1.2345 (1 run)" or "skipped"
  if [ -z "$1" ]; then echo skipped; elif [ "$2" = 1 ] && [ "$runs" != 1 ]; then
    echo "$1 (1 run)"; else echo "$1"; fi
}

run_graph() {  # size shape
  local size=$1 shape=$2 base="$data_dir/graph_$2_$1"
  ensure_graph "$shape" "$size"
  local -n cases="cases_$shape"
  local kalc_args=() peer_sqlite=() peer_duck=() i op
  for ((i = 0; i < ${#cases[@]}; i += 3)); do
    op=${cases[i]}
    kalc_args+=("$op" "${cases[i + 1]}")
    skipped "sqlite3/$size/$shape/$op" || peer_sqlite+=("$op" "${cases[i + 2]}")
    skipped "duckdb/$size/$shape/$op" || peer_duck+=("$op" "${cases[i + 2]}")
  done
  kalc_t=() kalc_n=() kalc_tuples=() kalc_first=()
  sqlite_t=() sqlite_n=() sqlite_runs=() duck_t=() duck_n=() duck_runs=()
  collect kalc < <("$langbench" "$base.rsf" "$runs" "${kalc_args[@]}")
  if [ ${#peer_sqlite[@]} -gt 0 ]; then
    sql_start
    collect sqlite < <(sqlite_cases "$base.tsv" "$runs" "${peer_sqlite[@]}")
    sql_stop
  fi
  if [ ${#peer_duck[@]} -gt 0 ]; then
    collect duck < <(node "$bench_dir/duckdb_relops.mjs" "$duckdb_module" "$base.tsv" "$runs" \
      "$slow" "$threads" "${peer_duck[@]}")
  fi
  local edges
  edges=$(awk '$1 == "calls"' "$base.rsf" | wc -l)
  for ((i = 0; i < ${#cases[@]}; i += 3)); do
    op=${cases[i]}
    local k=${kalc_t[$op]:-} s=${sqlite_t[$op]:-} d=${duck_t[$op]:-} pairs=${kalc_n[$op]:-}
    local check=ok
    # A tool that failed half-way leaves figures out; only BENCH_SKIP may.
    [ -n "$k" ] || { echo "bench: kalc gave no figure for $op" >&2; exit 1; }
    [ -n "$s" ] || skipped "sqlite3/$size/$shape/$op" || {
      echo "bench: sqlite3 gave no figure for $op on $shape" >&2; exit 1; }
    [ -n "$d" ] || skipped "duckdb/$size/$shape/$op" || {
      echo "bench: DuckDB gave no figure for $op on $shape" >&2; exit 1; }
    for n in "${sqlite_n[$op]:-}" "${duck_n[$op]:-}"; do
      [ -z "$n" ] || [ "$n" = "$pairs" ] ||
        check="MISMATCH sqlite3 ${sqlite_n[$op]:-} duckdb ${duck_n[$op]:-}"
    done
    [ "$check" = ok ] || mismatches=$((mismatches + 1))
    [ "${kalc_tuples[$op]}" = "$pairs" ] || check="$check (kalc holds ${kalc_tuples[$op]} tuples)"
    printf "$row_format" "$size" "$shape" "$edges" "$op" "$k" "${kalc_first[$op]}" \
      "$(peer_cell "$s" "${sqlite_runs[$op]:-}")" "$(peer_cell "$d" "${duck_runs[$op]:-}")" \
      "$([ -n "$s" ] && ratio "$k" "$s" || echo -)" "$([ -n "$d" ] && ratio "$k" "$d" || echo -)" \
      "$pairs" "$check"
  done
}

echo "relational operations through the language: seconds, median of the runs per tool"
echo "(sqlite3 $(sqlite3 --version | cut -d' ' -f1), DuckDB node package" \
  "$(node -p "require('$cache_dir/node_modules/@duckdb/node-api/package.json').version"))"
echo "(load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; DuckDB threads:" \
  "$([ "$threads" = 0 ] && echo "its default" || echo "$threads"); slow limit ${slow} s)"
printf "$row_format" size graph edges operation kalc "kalc 1st" sqlite3 duckdb k/sqlite k/duckdb \
  pairs check
for size in ${BENCH_REL_SIZES:-100k 1m}; do
  runs=${BENCH_REL_RUNS:-$([ "$size" = 100k ] && echo 5 || echo 3)}
  for shape in random dag chains; do run_graph "$size" "$shape"; done
  echo "      ($runs runs per statement and tool unless marked)"
done
echo "(load after: $(cut -d' ' -f1-3 /proc/loadavg))"
[ $mismatches = 0 ] || { echo "bench: $mismatches pair counts disagree" >&2; exit 1; }
