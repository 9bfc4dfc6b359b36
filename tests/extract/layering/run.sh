#!/usr/bin/env bash
# tests/extract/layering.kalc on small fact bases: the layering holds (status 0), an include
# from a folder above (3, the offending includes listed), a folder the order leaves out (4).
# Usage: run.sh KALC
set -u
kalc=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kalc-layering.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failed=0
tuples() { printf '%s\t%s\t%s\n' "$@"; }
# A tree with one file in each of four folders; the includes run downwards.
base() {
  tuples '$INSTANCE' r/src Dir contain r r/src
  for d in factbase relops eval interp; do
    tuples '$INSTANCE' r/src/$d Dir contain r/src r/src/$d contain r/src/$d r/src/$d/$d.h
  done
  tuples contain r/src r/src/main.cpp include r/src/main.cpp r/src/interp/interp.h \
    include r/src/interp/interp.h r/src/eval/eval.h include r/src/eval/eval.h r/src/factbase/factbase.h \
    include r/src/relops/relops.h r/src/factbase/factbase.h
}
base > "$scratch/ok.rsf"
{ base; tuples include r/src/relops/relops.h r/src/interp/interp.h; } > "$scratch/up.rsf"
{ base; tuples '$INSTANCE' r/src/tools Dir contain r/src r/src/tools; } > "$scratch/new.rsf"
check() {  # check CASE STATUS TEXT
  (cd "$scratch" && "$kalc" --strict "$here/../layering.kalc" "$1.rsf" r/src > "$1.out" 2>&1)
  local status=$?
  if [ "$status" != "$2" ] || ! grep -qF -- "$3" "$scratch/$1.out"; then
    echo "FAIL layering $1: status $status (expected $2), output:"
    cat "$scratch/$1.out"
    failed=$((failed + 1))
  fi
}
check ok 0 "layering holds"
check up 3 "r/src/relops/relops.h r/src/interp/interp.h"
check new 4 "r/src/tools"
[ "$failed" = 0 ] && echo "layering: passed"
[ "$failed" = 0 ]
