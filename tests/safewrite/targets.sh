#!/usr/bin/env bash
# Writers and their targets. Usage: targets.sh KALC
# A file the user may not write (mode 0444) is not replaced by any writer, although the folder
# would let a temporary be renamed over it: the writer refuses with the system's reason and
# leaves no temporary. Run as root (who may write any file), kalc runs as the user nobody.
set -u
. "$(dirname "$0")/../lib/scratch.sh" readonly "$1"
as=()
if [ "$(id -u)" = 0 ]; then
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 0755 "$work"
fi
mkdir "$work/d"
chmod 0777 "$work/d"
cd "$work/d" || exit 1

writers=('putdb "x"' 'relToFile r1 "x"' 'putta "x"' 'putset s "x"' 'oputdb "x"' 'oputta "x"'
         'puttac "x"' 'puttsv r1 "x"' 'putdot r1 "x"' 'puttoc "x"' 'putview "x"')
for cmd in "${writers[@]}"; do
  rm -rf ./* ./.[!.]*
  printf 'old contents\n' > x
  chmod 0444 x
  printf 'contain a b\ncontain a c\nr1 b c\n' > facts.rsf
  printf 'getdb "facts.rsf"\ns := dom r1\n%s\n' "$cmd" > t.kalc
  "${as[@]}" "$kalc" t.kalc > out 2> err
  [ "$(cat x)" = "old contents" ] || fail "$cmd replaced a read-only file"
  [ "$(stat -c %a x)" = 444 ] || fail "$cmd changed the mode of a read-only file"
  grep -qxF '    Reason: Permission denied' err || fail "$cmd: no reason given: $(head -c 300 err)"
  rm -f out err t.kalc facts.rsf
  have=$(ls -A | tr '\n' ' ')
  [ "$have" = "x " ] || fail "$cmd: folder holds '$have'"
done


# ---- kalc -help on a full disk (a file-size limit below the help text's size): the old file
# stays, no temporary is left, and the run fails with the reason.
rm -rf ./* ./.[!.]*
printf 'old help\n' > kalc-help
(trap '' XFSZ; ulimit -f 8; "$kalc" -help > out 2> err)
status=$?
[ "$status" = 1 ] || fail "kalc -help on a full disk: status $status, expected 1"
[ "$(cat kalc-help)" = "old help" ] || fail "kalc -help on a full disk: the old file changed"
grep -qxF "***Error: Can't write file 'kalc-help'" err || fail "kalc -help: no message: $(cat err)"
grep -q '^    Reason: ' err || fail "kalc -help on a full disk: no reason: $(cat err)"
grep -q 'Wrote' out && fail "kalc -help on a full disk reported success"
rm -f out err
have=$(ls -A | tr '\n' ' ')
[ "$have" = "kalc-help " ] || fail "kalc -help on a full disk: folder holds '$have'"

# ---- Two runs appending to one file at once: every line arrives whole.
rm -rf ./* ./.[!.]*
awk 'BEGIN { for (i = 0; i < 100000; i++) printf "ra source_%d target_%d\nrb source_%d target_%d\n", i, i, i, i }' > two.rsf
for r in ra rb; do printf 'getdb "two.rsf"\nappendRelToFile %s "shared"\n' "$r" > "$r.kalc"; done
"$kalc" ra.kalc > /dev/null 2>&1 &
first=$!
"$kalc" rb.kalc > /dev/null 2>&1
wait "$first"
bad=$(grep -cvE '^r[ab] source_[0-9]+ target_[0-9]+$' shared)
[ "$bad" = 0 ] || fail "concurrent appendRelToFile: $bad broken lines, e.g. $(grep -vE '^r[ab] source_[0-9]+ target_[0-9]+$' shared | head -n 1)"
[ "$(wc -l < shared)" = 200000 ] || fail "concurrent appendRelToFile: $(wc -l < shared) lines, expected 200000"

# ---- A target name of 250 characters (the system allows 255) is written like any other.
rm -rf ./* ./.[!.]*
half=$(printf 'n%.0s' $(seq 125))
long=$half$half
printf 'randdb 5 1 5\nhalf := "%s"\nname := half cat half\nputdb name\n' "$half" > t.kalc
"$kalc" t.kalc > out 2> err
[ "$(wc -l < "$long" 2> /dev/null)" = 5 ] || fail "a 250-character name: not written: $(cat err)"
rm -f t.kalc out err "$long"

# ---- A temporary left by a killed process is removed by the next write to its target; one of a
# process still running stays, and so does one of another target.
true &
dead=$!
wait "$dead"
sleep 60 &
alive=$!
touch ".x.kalc-$dead-AbCdEf" ".x.kalc-$alive-AbCdEf" ".y.kalc-$dead-AbCdEf"
printf 'randdb 5 1 5\nputdb "x"\n' > t.kalc
"$kalc" t.kalc > out 2> err
kill "$alive"
rm -f t.kalc out err
have=$(ls -A | tr '\n' ' ')
[ "$have" = ".x.kalc-$alive-AbCdEf .y.kalc-$dead-AbCdEf x " ] ||
  fail "stale temporaries: folder holds '$have'"

[ "$failed" = 0 ] && echo "targets: all passed"
exit "$failed"
