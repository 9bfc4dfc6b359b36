#!/usr/bin/env bash
# Running out of memory ends the run with status 255 and a message, or, where a failed statement
# is survived (a bare expression line), leaves the fact base as it was before that line: never
# an abort or a crash, never the work tuples of the failed statement. Usage: run.sh KALC
# Each case runs under a range of address-space limits (ulimit -v, in KB), so that the limit
# falls in turn on each growth step: the tuple table, the name store, the name arrays and their
# index, the closure's work. Not for a sanitizer build, whose shadow memory needs no limit.
set -u
kalc=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/kalc-oom.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
fail() {
  echo "FAIL $*"
  failed=1
}

# Runs script $1 under limit $2; sets status, out and err.
limited() {
  (ulimit -v "$2" && exec "$kalc" "$1") > out 2> err
  status=$?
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

# ---- Loading: 1,500,000 tuples over 500,000 names (about 45 MB of RSF).
printf 'randdb 1500000 3 500000\nputdb "big.rsf"\n' > make.kalc
"$kalc" make.kalc > /dev/null 2>&1 || fail "cannot make the test data"
printf 'getdb "big.rsf"\ndbsize\n' > load.kalc
for limit in $(seq 24000 6000 120000); do
  limited load.kalc "$limit"
  endsCleanly load "$limit"
  if [ "$status" = 0 ] && ! grep -q 'is: 1500000$' out; then
    fail "load under $limit KB ended normally without all tuples: $(tail -n 1 out)"
  fi
done

# ---- Making names: the name arrays, their index and the name store grow one after the other.
printf 'randdb 6000000 1 6000000\ndbsize\n' > names.kalc
for limit in $(seq 100000 15000 280000); do
  limited names.kalc "$limit"
  endsCleanly randdb "$limit"
done

# ---- A closure too large for the limit: 6,000 names in a cycle have 36,000,000 pairs, which
# take 432 MB in the table alone.
awk 'BEGIN { for (i = 0; i < 6000; i++) printf "r\tn%d\tn%d\n", i, (i + 1) % 6000 }' > cycle.rsf
# As an assignment the failure ends the run.
printf 'getdb "cycle.rsf"\nc := r+\ndbsize\n' > assign.kalc
for limit in 150000 250000 350000; do
  limited assign.kalc "$limit"
  endsCleanly "closure assignment" "$limit"
done
# As a bare line the run goes on, and the fact base must be the one before the line.
printf 'getdb "cycle.rsf"\nr+\ndbsize\nrelnames\nputdb "after.rsf"\n' > bare.kalc
for limit in 150000 250000 350000; do
  rm -f after.rsf
  limited bare.kalc "$limit"
  endsCleanly "bare closure" "$limit"
  [ "$status" = 0 ] || continue
  grep -q 'Kalc got an exception' err || fail "bare closure under $limit KB did not run out"
  grep -q 'is: 6000$' out || fail "bare closure under $limit KB left tuples: $(grep 'is:' out)"
  cmp -s after.rsf cycle.rsf || fail "bare closure under $limit KB: putdb wrote another fact base"
done

[ $failed = 0 ] && echo "oom: all cases passed"
exit $failed
