#!/usr/bin/env bash
# Running out of memory ends the run with status 255 and a message, or, where a failed statement
# is survived (a bare expression line), leaves the fact base as it was before that line: never
# an abort or a crash, never the work tuples of the failed statement. Usage: run.sh KALC
# Each case runs under a few address-space limits (ulimit -v, in KB), chosen so that the limit
# falls on each growth step in turn: the tuple table, the name store, the name arrays and their
# index, the closure's work. Every run's step is told by its message, and each case checks at
# its end that its limits still reach the steps it is there for: when the tables' sizes or
# growth change, the steps move, and the limits must be chosen again (run the case over a fine
# range of limits and take one from the middle of each step's range). Not for a sanitizer build,
# whose shadow memory needs no limit.
set -u
. "$(dirname "$0")/../lib/scratch.sh" oom "$1"

# Runs script $1 under limit $2; sets status, out and err, and step: where the run ran out (by
# its message), "completed" for a normal end.
limited() {
  (ulimit -v "$2" && exec "$kalc" "$1") > out 2> err
  status=$?
  step=other
  if [ "$status" = 0 ]; then
    step=completed
    grep -q 'Kalc got an exception' err && step=survived
  fi
  grep -q 'memory for more tuples' err && step="tuple table"
  grep -q 'storage exhaution' err && step="name store"
  grep -q 'Failed to increase maxNames' err && step="name arrays"
  grep -q 'Failed to grow the name index' err && step="name index"
  grep -q 'memory for the transitive closure' err && step="closure work"
  reached+="|$step|"
  echo "$1 under $2 KB: status $status, $step"
}

# A status other than a normal or a fatal end is a crash (134 abort, 139 segmentation fault).
endsCleanly() {
  case $status in
    0) ;;
    255) grep -q -e '^\*\*\*Error.*\(memory\|exhaution\|allocate\)' err ||
           fail "$1 under $2 KB: status 255 without a memory message: $(head -c 200 err)" ;;
    *) fail "$1 under $2 KB: status $status: $(head -c 200 err)" ;;
  esac
}

# The steps the runs of a case must have reached: expectReached CASE STEP...
expectReached() {
  local name=$1 s
  shift
  for s in "$@"; do
    case $reached in
      *"|$s|"*) ;;
      *) fail "$name: no limit reached the $s: choose the limits again" ;;
    esac
  done
  reached=
}
reached=

# ---- Loading: 1,500,000 tuples over 500,000 names (about 45 MB of RSF), read ahead on the
# second thread while the limit falls on the tables it fills; the highest limits let the whole
# file in. Each run stops within a second, so the range is walked in small steps.
printf 'randdb 1500000 3 500000\nputdb "big.rsf"\n' > make.kalc
"$kalc" make.kalc > /dev/null 2>&1 || fail "cannot make the test data"
printf 'getdb "big.rsf"\ndbsize\n' > load.kalc
for limit in $(seq 64000 6000 178000); do
  limited load.kalc "$limit"
  endsCleanly load "$limit"
  if [ "$status" = 0 ] && ! grep -q 'is: 1500000$' out; then
    fail "load under $limit KB ended normally without all tuples: $(tail -n 1 out)"
  fi
done
expectReached load "name index" "tuple table" completed

# ---- Making names: the name arrays, the name store and the tuple table grow one after the
# other as 2,000,000 names are made; a run takes seconds, so one limit for each step.
printf 'randdb 2000000 1 2000000\ndbsize\n' > names.kalc
for limit in 76000 92000 110000 136000; do
  limited names.kalc "$limit"
  endsCleanly randdb "$limit"
done
expectReached randdb "name arrays" "name store" "tuple table"

# ---- A closure too large for the limit: 6,000 names in a cycle have 36,000,000 pairs, which
# take 432 MB in the table alone. The closure counts its pairs and takes the table's room for
# them before it writes any, so both limits fall on the tuple table; its own work is a few MB.
awk 'BEGIN { for (i = 0; i < 6000; i++) printf "r\tn%d\tn%d\n", i, (i + 1) % 6000 }' > cycle.rsf
# As an assignment the failure ends the run.
printf 'getdb "cycle.rsf"\nc := r+\ndbsize\n' > assign.kalc
for limit in 150000 350000; do
  limited assign.kalc "$limit"
  endsCleanly "closure assignment" "$limit"
done
expectReached "closure assignment" "tuple table"
# As a bare line the run goes on, and the fact base must be the one before the line.
printf 'getdb "cycle.rsf"\nr+\ndbsize\nrelnames\nputdb "after.rsf"\n' > bare.kalc
for limit in 150000 350000; do
  rm -f after.rsf
  limited bare.kalc "$limit"
  endsCleanly "bare closure" "$limit"
  [ "$status" = 0 ] || continue
  grep -q 'Kalc got an exception' err || fail "bare closure under $limit KB did not run out"
  grep -q 'is: 6000$' out || fail "bare closure under $limit KB left tuples: $(grep 'is:' out)"
  cmp -s after.rsf cycle.rsf || fail "bare closure under $limit KB: putdb wrote another fact base"
done
expectReached "bare closure" "tuple table"

[ $failed = 0 ] && echo "oom: all cases passed"
exit $failed
