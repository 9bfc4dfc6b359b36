#!/usr/bin/env bash
# bench/view.sh: the view page (putview) of real and generated fact bases.
#
# Usage: bench/view.sh [FACTS_DIR]
# - git.rsf and vim.rsf of FACTS_DIR loaded together (skipped without the folder): the time
#   putview takes (a kalc process that loads and writes the page ten times, minus one that only
#   loads, in the same round, over ten), the page's size over the two RSF files' size;
# - a generated base ten times as large (about 2 million tuples: a contain tree of 10,400
#   folders and files, 100,000 functions placed by defines, calls and includes drawn at random
#   with a fixed seed): the same figures;
# - each page in headless chromium (bench/view.mjs through tests/view/run.sh): the time to the
#   first matrix, and the redraws on opening and closing the closed node with most below it;
# - the cells of vim's and tmux's pages at the top level against kalc's own lifting of the same
#   rows (bench/viewcheck.mjs): a mismatch fails the run.
# Medians of BENCH_RUNS rounds (default 5). VIEW_SHOTS=folder also saves screenshots of git's,
# vim's and tmux's top two levels there (git.png, vim.png, tmux.png).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

facts=${1:-}
runs=${BENCH_RUNS:-5}
[ -x "$kalc" ] || { echo "bench: build first (make build)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kalc-view.XXXXXX")
trap 'rm -rf "$work"' EXIT
browser() { "$root_dir/tests/view/run.sh" "$kalc" "$root_dir/build" "$bench_dir/view.mjs" "$@"; }
browser_check() { "$root_dir/tests/view/run.sh" "$kalc" "$root_dir/build" "$bench_dir/viewcheck.mjs" "$@"; }

# The write time and size of the page of the RSF files given; the page is left in $work/NAME.html.
write_figures() {
  local name=$1
  shift
  local load="" bytes=0 f
  for f in "$@"; do
    load+="adddb \"$f\""$'\n'
    bytes=$((bytes + $(file_size "$f")))
  done
  printf '%s' "$load" > "$work/load.kalc"
  # Ten writes in the process, so that the difference stands out of the noise of two loads.
  { printf '%s' "$load"
    for i in 1 2 3 4 5 6 7 8 9 10; do printf 'putview "%s" place defines\n' "$work/$name.html"; done
  } > "$work/view.kalc"
  local with=() without=() i
  for ((i = 0; i < runs; i++)); do
    without+=("$(time_cmd "$kalc" "$work/load.kalc")")
    with+=("$(time_cmd "$kalc" "$work/view.kalc")")
  done
  local w wo
  w=$(median "${with[@]}")
  wo=$(median "${without[@]}")
  printf '%-10s putview %.3f s (load and ten writes %.3f s, load %.3f s); page %.1f MB, %s x the RSF (%.1f MB)\n' \
    "$name" "$(awk -v a="$w" -v b="$wo" 'BEGIN { printf "%.4f", (a - b) / 10 }')" "$w" "$wo" "$(awk -v b="$(file_size "$work/$name.html")" 'BEGIN { print b / 1e6 }')" \
    "$(ratio "$(file_size "$work/$name.html")" "$bytes")" "$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')"
}

if [ -n "$facts" ] && [ -f "$facts/git.rsf" ] && [ -f "$facts/vim.rsf" ]; then
  write_figures git+vim "$facts/git.rsf" "$facts/vim.rsf"
  browser "$work/git+vim.html" "$runs"
  # The cells of vim's and tmux's top levels against kalc's own lifting (git's 563 rows would
  # take kalc minutes of one statement a cell).
  for name in vim tmux; do
    [ -f "$facts/$name.rsf" ] && browser_check "$facts/$name.rsf" "$name"
  done
  if [ -n "${VIEW_SHOTS:-}" ]; then
    mkdir -p "$VIEW_SHOTS"
    for name in git vim tmux; do
      [ -f "$facts/$name.rsf" ] || continue
      printf 'getdb "%s"\nputview "%s" place defines\n' "$facts/$name.rsf" "$work/$name.html" > "$work/shot.kalc"
      "$kalc" "$work/shot.kalc" > /dev/null 2>&1
      browser "$work/$name.html" 1 "$VIEW_SHOTS/$name.png"
    done
  fi
else
  echo "view: no facts folder with git.rsf and vim.rsf given; the real fact bases are skipped"
fi

awk 'BEGIN {
  srand(26)
  for (d = 0; d < 20; d++) {
    print "contain\tbig\tbig/d" d
    for (s = 0; s < 20; s++) {
      print "contain\tbig/d" d "\tbig/d" d "/s" s
      for (f = 0; f < 25; f++) {
        file = "big/d" d "/s" s "/f" f ".c"; files[nf++] = file
        print "contain\tbig/d" d "/s" s "\t" file
        for (k = 0; k < 10; k++) { fn[n++] = file ":fn" k; print "defines\t" file "\t" file ":fn" k }
      }
    }
  }
  # Mostly calls to functions earlier in the tree (layers), some anywhere (cycles).
  for (i = 0; i < n; i++)
    for (c = 0; c < 17; c++) {
      j = rand() < 0.8 ? int(rand() * (i + 1)) : int(rand() * n)
      print "calls\t" fn[i] "\t" fn[j]
    }
  for (i = 0; i < nf; i++)
    for (c = 0; c < 10; c++) print "include\t" files[i] "\t" files[int(rand() * nf)]
}' > "$work/big.rsf"
write_figures big "$work/big.rsf"
browser "$work/big.html" "$runs"
