#!/usr/bin/env bash
# Writers replace a file whole or not at all. Usage: run.sh KALC
# A full disk (a file-size limit, and /dev/full) and SIGTERM in the middle of a long putdb must
# leave the old file byte for byte and no temporary beside it; a replaced file keeps its mode, a
# link keeps being a link to the rewritten file, and devices and pipes are written in place.
# Nothing here relies on permission bits, so it holds when run as root.
set -u
. "$(dirname "$0")/../lib/scratch.sh" safewrite "$1"
# No file but the expected ones may stay in the folder: a temporary left behind is a failure.
onlyFiles() {
  local want=$1 have
  have=$(ls -A | tr '\n' ' ')
  [ "$have" = "$want" ] || fail "$2: folder holds '$have', expected '$want'"
}

# ---- A full disk: every writer, stopped by a limit of 64 KB on the size of a file.
# The data: 20,000 tuples (about 300 KB as RSF) and a set of 20,000 names.
setup='randdb 20000 2 20000
s := dom r1 + rng r1 + dom r2 + rng r2'
writers=(
  'putdb "x"|***Error: Failure in writing TA/RSF file: '"'x'"
  'relToFile r1 "x"|***Error: Failure in writing TA/RSF file: '"'x'"
  'putta "x"|***Error: Failure in writing TA/RSF file: '"'x'"
  'putset s "x"|***Error: Cannot write file '"'x'"' to output set'
  'oputdb "x"|***Error Close fails: 27'
  'oputta "x"|***Error Close fails: 27'
  'puttac "x"|***Error: Write fails for file '"'x'"' in '"'puttac'"
  'putview "x"|***Error: Failure in writing TA/RSF file: '"'x'"
)
for w in "${writers[@]}"; do
  cmd=${w%%|*}
  msg=${w#*|}
  rm -f ./* ./.[!.]*
  printf 'old contents\n' > x
  printf '%s\n%s\nput "after"\n' "$setup" "$cmd" > t.kalc
  # kalc ignores SIGXFSZ itself: a write past the limit fails with EFBIG instead of ending it.
  (ulimit -f 64; timeout 60 "$kalc" t.kalc > out 2> err)
  status=$?
  [ "$status" -eq 0 ] || fail "$cmd on a full disk: exit status $status"
  grep -qx after out || fail "$cmd on a full disk: the script did not go on"
  [ "$(cat x)" = "old contents" ] || fail "$cmd on a full disk: the old file changed"
  grep -qxF -- "$msg" err || fail "$cmd on a full disk: no '$msg' in: $(head -c 300 err)"
  rm -f out err t.kalc
  onlyFiles "x " "$cmd on a full disk"
done

# /dev/full is written in place and its failure reported.
printf 'randdb 10 1 5\nputdb "/dev/full"\n' > t.kalc
"$kalc" t.kalc > out 2> err
grep -qxF "***Error: Failure in writing TA/RSF file: '/dev/full'" err ||
  fail "putdb /dev/full: no failure message: $(cat err)"
rm -f t.kalc out err

# ---- SIGTERM in the middle of a long putdb (tens of MB): the old file stays, no temporary.
rm -f x
printf 'old contents\n' > big
printf 'randdb 3000000 5 1000000\nputdb "big"\n' > t.kalc
"$kalc" t.kalc > out 2> err &
pid=$!
temp=
for _ in $(seq 600); do  # at most a minute
  temp=$(ls -A | grep '^\.big\.' || true)
  [ -n "$temp" ] && [ -s "$temp" ] && break
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.1
done
if [ -n "$temp" ]; then
  kill -TERM "$pid"
  wait "$pid"
  status=$?
  [ "$status" = 143 ] || fail "putdb interrupted: status $status, expected 143 (SIGTERM)"
  [ "$(cat big)" = "old contents" ] || fail "putdb interrupted: the old file changed"
  rm -f t.kalc out err
  onlyFiles "big " "putdb interrupted"
else
  wait "$pid"
  fail "putdb interrupted: no temporary seen while writing ($(cat err))"
fi
rm -f ./* ./.[!.]*

# ---- Modes, links, pipes and devices.
printf 'old\n' > kept
chmod 0604 kept
ln -s kept link
mkfifo pipe
cat pipe > fromPipe &
reader=$!
cat > t.kalc << 'EOF'
randdb 3 1 2
putdb "kept"
putdb "new"
putdb "link"
putdb "pipe"
putdb "/dev/null"
puttac "/dev/null"
EOF
(umask 027; "$kalc" t.kalc > out 2> err)
wait "$reader"
[ -s err ] && fail "modes, links, devices: messages: $(cat err)"
[ "$(stat -c %a kept)" = 604 ] || fail "the replaced file's mode $(stat -c %a kept), expected 604"
[ "$(stat -c %a new)" = 640 ] || fail "a new file's mode $(stat -c %a new), expected 640 (umask 027)"
[ -L link ] && [ "$(readlink link)" = kept ] || fail "the link was replaced by a file"
[ "$(wc -l < kept)" = 3 ] || fail "the file behind the link does not hold the 3 tuples"
cmp -s kept new || fail "writing through the link gave other contents than a plain file"
cmp -s kept fromPipe || fail "the pipe did not receive the tuples"
[ -p pipe ] || fail "the pipe was replaced"
rm -f t.kalc out err fromPipe
onlyFiles "kept link new pipe " "modes, links, devices"

[ "$failed" = 0 ] && echo "safewrite: all passed"
exit "$failed"
