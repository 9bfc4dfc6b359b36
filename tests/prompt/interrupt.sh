#!/usr/bin/env bash
# Ctrl-C during a long statement at the prompt: the statement stops, "***Interrupted" goes to
# standard error, the memory it grew is given back, the prompt goes on with the fact base and
# variables as before; a script stopped in an endless loop of closures ends with status 130.
# The long statements last as long as the test wants, whatever the speed of the operations: a
# load from a pipe that is fed until it is stopped, a loop that never ends.
# usage: interrupt.sh <kalc binary>
set -u
kalc=$(realpath "$1")
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  exec 3>&- 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- out:"; cat "$work/out"; echo "--- err:"; cat "$work/err"; exit 1; }

# Waits (at most 20 s) until file holds pattern.
waitFor() {
  for _ in $(seq 200); do grep -q -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

cd "$work"
mkfifo in
# Under AddressSanitizer freed memory waits in a quarantine before it goes back to the system;
# without one the memory check below holds there too. A build without the sanitizer ignores it.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0" "$kalc" <in >out 2>err &
pid=$!
exec 3>in
# A cyclic random relation; s is a set variable made before.
echo 'randdb 20000 1 4000' >&3
echo 's := {"a"}' >&3
echo 'y := r1 o r1' >&3
echo 'dbsize' >&3
echo 'varnames' >&3
waitFor out 'Welcome' || fail "no greeting"
for _ in $(seq 200); do [ "$(grep -c 'Size of data base' out)" -ge 1 ] && break; sleep 0.1; done
before=$(grep 'Size of data base' out | tail -1 | sed 's/^\(@> \)*//')
[ -n "$before" ] || fail "no first dbsize"
# Resident memory in kB. The stopped statement must give back what it grew: it is let grow by
# 150 MB at least, and afterwards the process may hold at most 50 MB more than before it. The
# statement adds to the fact base from a pipe, fed a million copies of one tuple at a time (so
# no name is new) until the table has grown; it cannot end before the pipe is closed.
rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }
rssBefore=$(rss)
mkfifo feed1
echo 'adddb feed1' >&3
exec 4>feed1
rssDuring=$rssBefore
for _ in $(seq 60); do
  yes 'r1 n1 n2' | head -n 1000000 >&4
  rssDuring=$(rss)
  [ "$rssDuring" -ge $((rssBefore + 150000)) ] && break
done
[ "$rssDuring" -ge $((rssBefore + 150000)) ] ||
  fail "the load grew only from $rssBefore to $rssDuring kB"
kill -INT "$pid"
start=$(date +%s)
# The reader looks at Ctrl-C between blocks: more input lets it reach the next one.
yes 'r1 n1 n2' | head -n 1000000 >&4
exec 4>&-
waitFor err 'Interrupted' || fail "no interruption reported"
elapsed=$(( $(date +%s) - start ))
[ "$elapsed" -le 2 ] || fail "the interruption took $elapsed s"
[ "$(cat err)" = "***Interrupted" ] || fail "standard error is not the one line"
rssAfter=$(rss)
[ "$rssAfter" -le $((rssBefore + 50000)) ] ||
  fail "resident memory $rssBefore kB before the load, $rssDuring during, $rssAfter after"
echo 'dbsize' >&3
echo 'varnames' >&3
echo 'z := y o r1' >&3
echo 'quit' >&3
exec 3>&-
wait "$pid" || fail "the prompt did not end normally"
pid=
after=$(grep 'Size of data base' out | tail -1 | sed 's/^\(@> \)*//')
[ "$after" = "$before" ] || fail "fact base changed: '$before' -> '$after'"
# The two varnames listings are the same, line for line (the relations in the same order).
listing=$(sed 's/^\(@> \)*//' out | sed -n '/relation(s):/,/string variable(s):/p')
first=$(echo "$listing" | sed -n '1,/string variable(s):/p')
[ "$(echo "$listing" | wc -l)" -eq $(( 2 * $(echo "$first" | wc -l) )) ] ||
  fail "varnames did not run twice"
[ "$listing" = "$(printf '%s\n%s' "$first" "$first")" ] || fail "the variables differ"
grep -q 'tmp#' out && fail "a temporary is left"

# A load that replaces the fact base, stopped half-way: the fact base before it comes back. The
# file is a pipe fed in pieces, so the load is surely running when Ctrl-C comes; the reader
# looks at Ctrl-C before each block of about 1 MB.
mkfifo in2 feed
"$kalc" <in2 >out2 2>err2 &
pid=$!
exec 3>in2
printf 'randdb 1000 2 100\ndbsize\nrelnames\n# r1 + # r2\ngetdb feed\n' >&3
waitFor out2 'Size of data base' || fail "no dbsize before the load"
tuples() { awk -v from="$1" -v n="$2" 'BEGIN { for (i = from; i < from + n; i++) print "big a" i " b" i }'; }
exec 4>feed
tuples 0 100000 >&4
sleep 0.5
kill -INT "$pid"
tuples 100000 200000 >&4
exec 4>&-
waitFor err2 'Interrupted' || { cat err2; fail "the load was not interrupted"; }
printf 'dbsize\nrelnames\n# r1 + # r2\nquit\n' >&3
exec 3>&-
wait "$pid" || fail "the prompt did not end normally after the load"
pid=
listing=$(sed 's/^\(@> \)*//; s/^ *//' out2 | grep -v '^Welcome\|^For help\|^Generate' | grep .)
want=$(printf 'Size of data base (may contain duplicates) is: 1000\nr2\nr1\n1000')
[ "$listing" = "$(printf '%s\n%s' "$want" "$want")" ] ||
  { echo "$listing"; fail "the fact base after the interrupted load is not the one before"; }

# A script: status 130 and the same line, whether Ctrl-C comes amid a closure or between two.
printf 'randdb 2000 1 400\nloop\n  x := r1+\nend loop\necho done\n' >long.kalc
"$kalc" long.kalc >sout 2>serr &
spid=$!
sleep 0.5
kill -INT "$spid"
wait "$spid"
status=$?
[ "$status" -eq 130 ] || { cat serr; echo "FAIL: script status $status"; exit 1; }
grep -q 'Interrupted' serr || { echo "FAIL: script said nothing"; exit 1; }
echo PASS
