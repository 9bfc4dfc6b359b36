#!/usr/bin/env bash
# Memory limits met where the other out-of-memory tests do not look. Usage: edges.sh KALC
# Not for a sanitizer build, whose shadow memory needs no limit.
#
# Memory running out in the middle of a load read ahead on a second thread (a regular file,
# RSF and TA) ends the run with status 255 and a message: the reading thread and the linking of
# names behind it are stopped before the program ends, never a crash or an abort.
# The limits (ulimit -v, in KB) step through the part of the load where the name tables grow
# while the thread runs; a small load before it leaves the tables half full.
set -u
. "$(dirname "$0")/../lib/scratch.sh" oom-edges "$1"

# 100,000 tuples over about 60,000 names of 10 to 40 characters, some quoted (5.5 MB).
awk -v ta="$work/facts.ta" 'BEGIN {
  print "FACT TUPLE :" > ta
  for (i = 0; i < 20000; i++)
    line("$INSTANCE", sprintf("project/src/part%d/file%d.c", i % 97, i), "File")
  for (i = 0; i < 60000; i++)
    line("calls", sprintf("\"project/src/file%d.c:function_%d\"", i % 20000, i),
         sprintf("helper_%d", (i * 7) % 20000))
  for (i = 0; i < 20000; i++)
    line("contain", sprintf("project/src/part%d", i % 97),
         sprintf("project/src/part%d/file%d.c", i % 97, i))
}
function line(r, a, b) {
  printf "%s\t%s\t%s\n", r, a, b
  printf "%s %s %s\n", r, a, b > ta
}' > facts.rsf
awk 'NR <= 1000' facts.rsf > small.rsf

for load in 'getdb "facts.rsf"' 'getta "facts.ta"'; do
  printf 'getdb "small.rsf"\n%s\ndbsize\n' "$load" > t.kalc
  "$kalc" t.kalc > out 2> err
  grep -q 'is: 100000$' out || fail "$load without a limit: $(tail -n 1 out) $(head -c 200 err)"
  for limit in $(seq 40000 1000 62000); do
    (ulimit -v "$limit" && exec "$kalc" t.kalc) > out 2> err
    status=$?
    case $status in
      0) grep -q 'is: 100000$' out ||
           fail "$load under $limit KB ended normally without all tuples: $(tail -n 1 out)" ;;
      255) grep -q -e '^\*\*\*Error.*\(memory\|exhaution\|allocate\)' err ||
             fail "$load under $limit KB: status 255 without a memory message: $(head -c 200 err)" ;;
      *) fail "$load under $limit KB: status $status: $(head -c 200 err)" ;;
    esac
  done
done

# ---- A script line far longer than the memory allowed (50 MB under 60 MB) is reported as too
# long, and the lines after it run, in a script and piped to the prompt alike.
rm -f facts.rsf facts.ta small.rsf
{
  printf 'put "before"\n'
  head -c 50000000 /dev/zero | tr '\0' 'x'
  printf '\nput "after"\n'
} > long.kalc
for how in script piped; do
  if [ "$how" = script ]; then
    (ulimit -v 60000 && exec "$kalc" long.kalc) > out 2> err
  else
    (ulimit -v 60000 && exec "$kalc") < long.kalc > out 2> err
  fi
  status=$?
  [ "$status" = 0 ] || fail "long line, $how: status $status: $(head -c 200 err)"
  grep -q 'after$' out || fail "long line, $how: the line after it did not run: $(tail -c 200 out)"
  grep -q "^\*\*\*ERROR: Kalc can't handle long statement" err ||
    fail "long line, $how: not reported: $(head -c 200 err)"
done
rm -f long.kalc

[ $failed = 0 ] && echo "oom edges: all cases passed"
exit $failed
