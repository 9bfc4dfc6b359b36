#!/usr/bin/env bash
# bench/extract.sh: kalc-extract against `clang -fsyntax-only` of the same files with the same
# arguments (kalc-extract --print-commands) and the same parallelism, the lower bound of any
# extractor that parses through clang. For each: wall time (median of BENCH_RUNS rounds, both
# in each round, one after the other) and peak resident memory (GNU time; for the clang runs
# the largest single process); for kalc-extract also the tuples written and tuples a second.
#
# Usage: bench/extract.sh [TREE]: TREE is a compile_commands.json, a folder holding one, or a
# source folder (a large C tree, for example one of those ../shared/data/README.md names);
# by default kalc's own build/compile_commands.json (make build writes it).
# Environment: BENCH_JOBS (default: the number of processors), BENCH_RUNS (default 3).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

extractor="$root_dir/build/kalc-extract"
[ -x "$extractor" ] || { echo "bench: no build/kalc-extract (libclang missing? make build)" >&2; exit 1; }
tree=${1:-$root_dir/build/compile_commands.json}
[ -e "$tree" ] || { echo "bench: $tree does not exist (make build writes kalc's database)" >&2; exit 1; }
jobs=${BENCH_JOBS:-$(nproc)}
runs=${BENCH_RUNS:-3}
command -v clang > /dev/null || apt_install clang
ensure_gnu_time

work=$(mktemp -d "${TMPDIR:-/tmp}/kalc-extract-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$extractor" --print-commands "$tree" > "$work/commands" 2> /dev/null
files=$(wc -l < "$work/commands")
# One clang per file, jobs at a time; exit statuses are ignored like kalc-extract's errors.
clang_all() {
  xargs -d '\n' -P "$jobs" -I{} sh -c "clang -fsyntax-only {} 2> /dev/null || true" < "$work/commands"
}
extract_once() { "$extractor" -j "$jobs" -o "$work/facts.rsf" "$tree" 2> "$work/extract.err" || true; }

ex_times=()
cl_times=()
for ((r = 1; r <= runs; r++)); do
  settle
  ex_times+=("$(time_cmd extract_once)")
  settle
  cl_times+=("$(time_cmd clang_all)")
done
ex=$(median "${ex_times[@]}")
cl=$(median "${cl_times[@]}")
tuples=$(wc -l < "$work/facts.rsf")
# (A tree with files that do not compile makes the extractor's status 2: the peak stands.)
ex_peak=$(/usr/bin/time -f '%M' "$extractor" -j "$jobs" -o "$work/facts.rsf" "$tree" 2>&1 > /dev/null |
  tail -n 1 || true)
# The largest clang process of the set: each runs alone under GNU time.
cl_peak=$(xargs -d '\n' -P "$jobs" -I{} sh -c "/usr/bin/time -f '%M' clang -fsyntax-only {} 2>&1 >/dev/null | tail -n 1" \
  < "$work/commands" | sort -n | tail -n 1 || true)
printf 'extract %s: %d files, %d threads, medians of %d rounds\n' "$tree" "$files" "$jobs" "$runs"
printf '  kalc-extract         %8.2f s  %6.0f MB peak  %d tuples, %.0f tuples/s\n' "$ex" \
  "$(awk -v k="$ex_peak" 'BEGIN { print k / 1024 }')" "$tuples" \
  "$(awk -v n="$tuples" -v s="$ex" 'BEGIN { print (s > 0 ? n / s : 0) }')"
printf '  clang -fsyntax-only  %8.2f s  %6.0f MB peak (one process)\n' "$cl" \
  "$(awk -v k="$cl_peak" 'BEGIN { print k / 1024 }')"
printf '  ratio kalc-extract / clang: %.2f\n' "$(awk -v a="$ex" -v b="$cl" 'BEGIN { print a / b }')"
