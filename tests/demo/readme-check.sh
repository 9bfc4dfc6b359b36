#!/usr/bin/env bash
# Usage: readme-check.sh KALC SOURCE_DIR. The README's architecture check, taken from README.md
# as it stands, run with --strict on the demo's fact base: it finds the calls from editor/ui into
# editor/core (status 3), passes once those calls are gone (status 0), and stops with status 1
# when a name in it is misspelled.
set -u
kalc=$(realpath "$1")
src=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/kalc-readme.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL readme check: $*"; exit 1; }

# The fenced block of the README that holds "exitstatus 3".
awk '/^```/ { if (inBlock) { if (block ~ /exitstatus 3/) { printf "%s", block; exit }
                             inBlock = 0; block = "" }
              else inBlock = 1
              next }
     inBlock { block = block $0 "\n" }' "$src/README.md" >"$work/arch.kalc"
grep -q '^getdb "demo.rsf"' "$work/arch.kalc" || fail "no check on demo.rsf in README.md"
cp "$src/examples/demo.rsf" "$work/"

# run EXPECTED-STATUS: runs the check in $work, leaving its output in out and err.
run() {
  (cd "$work" && "$kalc" --strict arch.kalc >out 2>err)
  local status=$?
  [ "$status" -eq "$1" ] || fail "status $status, expected $1
$(cat "$work/out" "$work/err")"
}

run 3
[ "$(cat "$work/out")" = "$(printf '%s\n' 'forbidden: editor/ui calls editor/core:' buf_insert \
  buf_delete buf_line search_forward)" ] || fail "the violation found: $(cat "$work/out")"
[ -s "$work/err" ] && fail "messages: $(cat "$work/err")"

# Without the ui functions' calls into the core, the check passes.
grep -vE '^calls (dispatch_key (buf_insert|buf_delete|search_forward)|redraw_line buf_line)$' \
  "$src/examples/demo.rsf" >"$work/demo.rsf"
run 0
[ -s "$work/out" ] && fail "a clean fact base reported: $(cat "$work/out")"

# A misspelled set variable, without --strict a one-element set that meets nothing, stops the
# strict run instead of letting the check pass.
cp "$src/examples/demo.rsf" "$work/"
sed -i 's/ \^ core$/ ^ coer/' "$work/arch.kalc"
grep -q 'coer' "$work/arch.kalc" || fail "the misspelling was not made"
run 1
echo "readme check: passed"
