#!/usr/bin/env bash
# Usage: run.sh KALC SOURCE_DIR. The demo runs the same from the repository root and from
# examples/: same output, status 0, and no error, warning or internal trace line on either stream.
set -u
kalc=$(realpath "$1")
src=$(realpath "$2")
out=$(mktemp -d "${TMPDIR:-/tmp}/kalc-demo.XXXXXX")
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL demo: $*"; exit 1; }

(cd "$src/examples" && "$kalc" demo.kalc > "$out/examples.out" 2> "$out/examples.err") ||
  fail "status $? from examples/"
(cd "$src" && "$kalc" examples/demo.kalc > "$out/root.out" 2> "$out/root.err") ||
  fail "status $? from the root"
for stream in out err; do
  cmp -s "$out/examples.$stream" "$out/root.$stream" ||
    fail "std$stream differs between examples/ and the root:
$(diff "$out/examples.$stream" "$out/root.$stream" | head -20)"
done
if grep -nE '^(\*\*\*|###|@@@|Error)' "$out/examples.out" "$out/examples.err"; then
  fail "the lines above are messages or internal traces"
fi
[ "$(tail -n 1 "$out/examples.out")" = "Helpers" ] || fail "the demo did not run to its end"
echo "demo: passed"
