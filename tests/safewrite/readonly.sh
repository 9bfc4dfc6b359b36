#!/usr/bin/env bash
# A file the user may not write (mode 0444) is not replaced by any writer, although the folder
# would let a temporary be renamed over it: the writer refuses with the system's reason and
# leaves no temporary. Usage: readonly.sh KALC
# Run as root (who may write any file), kalc runs as the unprivileged user nobody.
set -u
kalc=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/kalc-readonly.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL $*"
  failed=1
}
as=()
if [ "$(id -u)" = 0 ]; then
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 0755 "$work"
fi
mkdir "$work/d"
chmod 0777 "$work/d"
cd "$work/d" || exit 1

writers=('putdb "x"' 'relToFile r1 "x"' 'putta "x"' 'putset s "x"' 'oputdb "x"' 'oputta "x"'
         'puttac "x"' 'puttsv r1 "x"' 'putdot r1 "x"' 'puttoc "x"')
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

[ "$failed" = 0 ] && echo "read-only targets: all refused"
exit "$failed"
