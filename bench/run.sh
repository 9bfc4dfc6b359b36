#!/usr/bin/env bash
# bench/run.sh: RSF loading (getdb) and writing (putdb) against two peers that load the same
# triples: the sqlite3 shell (.import of the tab-separated copy into an in-memory table, then
# .output of a SELECT) and DuckDB (read_csv into an in-memory table, then COPY), side by side
# in each round.
#
# kalc (bench/rsfbench: getdb and putdb called in a fresh process) and DuckDB are timed inside
# their processes, start-up excluded; the sqlite3 shell as a process minus an idle run of it in
# the same round. Figures are medians over the rounds; the ratio is kalc's time over the peer's
# (below 1: kalc is faster). Before each timed step the files written so far are flushed to disk,
# so that no tool pays for another's writeback. The row kalc-tac is the compressed image of the same fact base in
# the same process: gettac under "load", puttac under "put", and as ratios their times over
# getdb's and putdb's (MB/s still counts the RSF file's bytes).
#
# Beside them, kalc's TA reader and writer on the TA form of the same tuples (one FACT TUPLE
# section): getta (the read and its removal of duplicate tuples) and putta, each in a fresh
# process, with their ratios to kalc's own getdb and putdb.
#
# After each size's table, the peak resident memory of a process that only loads the RSF file
# (rsfbench -load, measured by GNU time), in megabytes and in bytes a tuple; and the load as a
# user meets it, the whole kalc process running a script of one getdb (start, load, exit: wall
# and CPU time, GNU time) beside the load alone inside a process (rsfbench -load), medians of the
# rounds, side by side in each round. The same two figures follow for uniform random triples
# (rsfgen --uniform: eight relations, BENCH_UNIFORM_NAMES names, default five million), a fact
# base with no locality, whose name table outgrows the caches.
#
# Environment: BENCH_SIZES (default "100k 1m 10m"), BENCH_RUNS (rounds per size; default 9 for
# 100k, 5 for 1m, 3 for 10m).
#
# Usage: bench/run.sh [rsf] [relops] [tree] [extract] [closure] [sql] [view]: the sections to run,
# by default all. relops is bench/relops.sh, relational statements through the language against the same
# peers; its own BENCH_* variables are described at its top. closure is bench/closure.sh on the
# real fact bases of the folder BENCH_FACTS (make bench FACTS=dir), skipped when none is given.
# view is bench/view.sh: the putview page of git and vim from BENCH_FACTS (when given) and of a
# generated base of 2 million tuples, written and drawn in headless chromium.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

sections=" ${*:-rsf relops tree extract closure sql view} "
for s in $sections; do
  case $s in rsf | relops | tree | extract | closure | sql | view) ;;
    *) echo "usage: bench/run.sh [rsf] [relops] [tree] [extract] [closure] [sql] [view]" >&2; exit 2 ;; esac
done
if [[ $sections == *" view "* ]]; then
  "$(dirname "$0")/view.sh" "${BENCH_FACTS:-}"
  sections=${sections/ view / }
  [[ $sections =~ [a-z] ]] || exit 0
fi
# extract: kalc-extract against clang -fsyntax-only (bench/extract.sh), over kalc's own
# compilation database or the tree in EXTRACT_TREE.
if [[ $sections == *" extract "* ]]; then
  "$(dirname "$0")/extract.sh" ${EXTRACT_TREE:+"$EXTRACT_TREE"}
  sections=${sections/ extract / }
  [[ $sections =~ [a-z] ]] || exit 0
fi
# sql: kalc --sql's composition and closure run by DuckDB beside kalc (bench/sql.sh), on a
# generated 1M-tuple base and the RSF files of BENCH_FACTS.
if [[ $sections == *" sql "* ]]; then
  "$(dirname "$0")/sql.sh" "${BENCH_FACTS:-}"
  sections=${sections/ sql / }
  [[ $sections =~ [a-z] ]] || exit 0
fi
if [[ $sections == *" closure "* ]]; then
  "$(dirname "$0")/closure.sh" "${BENCH_FACTS:-}"
  sections=${sections/ closure / }
  [[ $sections =~ [a-z] ]] || exit 0
fi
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
ensure_gnu_time

work=$(mktemp -d "${TMPDIR:-/tmp}/kalc-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

tuples_of() { case $1 in 100k) echo 100000 ;; 1m) echo 1000000 ;; 10m) echo 10000000 ;;
  30m) echo 30000000 ;; 100m) echo 100000000 ;;
  *) echo "bench: unknown size $1" >&2; exit 1 ;; esac; }

# The load in a process against the whole process: "in-process s, process s, process CPU s"
# as medians of runs rounds. The script of the process holds the one getdb.
process_load() {  # rsf runs
  local rsf=$1 runs=$2 r t cpu inp=() proc=() procCpu=()
  printf 'getdb "%s"\n' "$rsf" > "$work/load.kalc"
  for ((r = 1; r <= runs; r++)); do
    settle
    read -r t _ < <("$rsfbench" -load "$rsf")
    inp+=("$t")
    settle
    local start=$EPOCHREALTIME
    cpu=$(/usr/bin/time -f '%U %S' "$kalc" "$work/load.kalc" 2>&1 > /dev/null | tail -n 1)
    local end=$EPOCHREALTIME
    proc+=("$(minus "$end" "$start")")
    procCpu+=("$(awk '{ printf "%.2f", $1 + $2 }' <<< "$cpu")")
  done
  echo "$(median "${inp[@]}") $(median "${proc[@]}") $(median "${procCpu[@]}")"
}
process_line() {  # label in-process process cpu
  printf '       %s: whole process (start, getdb, exit) %s s (CPU %s s), in-process getdb %s s,' \
    "$1" "$3" "$4" "$2"
  printf ' process / in-process %s\n' "$(ratio "$3" "$2")"
}
ensure_uniform_data() {  # n name
  mkdir -p "$data_dir"
  if [ ! -s "$data_dir/$2.rsf" ]; then
    echo "generating $2 ($1 uniform tuples)" >&2
    "$rsfgen" --uniform "${BENCH_UNIFORM_NAMES:-5000000}" "$1" "$data_dir/$2.rsf.part" /dev/null
    mv "$data_dir/$2.rsf.part" "$data_dir/$2.rsf"
  fi
}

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

  kl=() kp=() sl=() sp=() dl=() dp=() tl=() tp=() cl=() cp=()
  for ((r = 1; r <= runs; r++)); do
    settle
    read -r load put tuples tput tload ttuples < <("$rsfbench" "$rsf" "$work/out.rsf" \
      "$work/out.tac")
    [ "$tuples" = "$n" ] || { echo "bench: kalc loaded $tuples tuples, not $n" >&2; exit 1; }
    kl+=("$load") kp+=("$put")
    [ "$ttuples" = "$n" ] || { echo "bench: gettac loaded $ttuples tuples, not $n" >&2; exit 1; }
    cl+=("$tload") cp+=("$tput")
    settle
    read -r load put ta_tuples _ < <("$rsfbench" -ta "$data_dir/$name.ta" "$work/out.ta")
    # getta keeps one of each group of equal tuples; putta writes them all, after its header.
    lines=$(wc -l < "$work/out.ta")
    [ "$lines" = "$((ta_tuples + 1))" ] ||
      { echo "bench: putta wrote $lines lines for $ta_tuples tuples" >&2; exit 1; }
    tl+=("$load") tp+=("$put")
    settle
    idle=$(time_cmd sqlite3 :memory: -init "$work/idle.sql" < /dev/null)
    load=$(time_cmd sqlite3 :memory: -init "$work/load.sql" < /dev/null)
    settle
    put=$(time_cmd sqlite3 :memory: -init "$work/put.sql" < /dev/null)
    sl+=("$(minus "$load" "$idle")") sp+=("$(minus "$put" "$load")")
    settle
    read -r load put rows < <(node "$bench_dir/duckdb_rsf.mjs" "$duckdb_module" "$tsv" \
      "$work/out.duckdb.tsv")
    dl+=("$load") dp+=("$put")
  done

  # The three wrote back the same triples: same bytes, one tab-separated line per tuple.
  for out in out.rsf out.sqlite.tsv out.duckdb.tsv; do
    cmp -s "$tsv" "$work/$out" || { echo "bench: $out differs from $tsv" >&2; exit 1; }
  done
  [ "$rows" = "$n" ] || { echo "bench: DuckDB loaded $rows rows, not $n" >&2; exit 1; }
  rm -f "$work"/out.* "$work"/.out.tac.tac-*

  k_load=$(median "${kl[@]}") k_put=$(median "${kp[@]}")
  line() {  # tool load put [ratio columns]
    printf '%-6s %-8s %10s %9s %10s %9s %12s %12s\n' "$size" "$1" "$2" "$(mbps "$bytes" "$2")" \
      "$3" "$(mbps "$bytes" "$3")" "$4" "$5"
  }
  line kalc "$k_load" "$k_put" "" ""
  t_load=$(median "${tl[@]}") t_put=$(median "${tp[@]}")
  line kalc-ta "$t_load" "$t_put" "$(ratio "$t_load" "$k_load")" "$(ratio "$t_put" "$k_put")"
  c_load=$(median "${cl[@]}") c_put=$(median "${cp[@]}")
  line kalc-tac "$c_load" "$c_put" "$(ratio "$c_load" "$k_load")" "$(ratio "$c_put" "$k_put")"
  s_load=$(median "${sl[@]}") s_put=$(median "${sp[@]}")
  line sqlite3 "$s_load" "$s_put" "$(ratio "$k_load" "$s_load")" "$(ratio "$k_put" "$s_put")"
  d_load=$(median "${dl[@]}") d_put=$(median "${dp[@]}")
  line duckdb "$d_load" "$d_put" "$(ratio "$k_load" "$d_load")" "$(ratio "$k_put" "$d_put")"
  echo "       ($runs rounds; $(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }') MB, $n tuples;" \
    "kalc-ta's ratios are to kalc's getdb and putdb, $ta_tuples tuples after getta)"
  peak=$(peak_kb "$rsfbench" -load "$rsf")
  awk -v k="$peak" -v n="$n" 'BEGIN { printf "       kalc getdb alone: peak %.1f MB, %.1f bytes a tuple\n",
    k * 1024 / 1e6, k * 1024 / n }'
  # shellcheck disable=SC2046
  process_line "extractor-shaped" $(process_load "$rsf" "$runs")
  uni="uniform_$size"
  ensure_uniform_data "$n" "$uni"
  # shellcheck disable=SC2046
  process_line "uniform, ${BENCH_UNIFORM_NAMES:-5000000} names" \
    $(process_load "$data_dir/$uni.rsf" "$runs")
done

echo
relops_section
