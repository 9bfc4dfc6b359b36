#!/usr/bin/env bash
# Runs each fuzz target for a set time, one after the other, each in one process (no -jobs):
#   tests/fuzz/run.sh BUILD_DIR SECONDS_EACH READER...
# The seed corpus of a reader is only read; new inputs go to BUILD_DIR/corpus/<reader>. A finding
# (crash, sanitizer report, failed round trip, leak, timeout, memory limit) stops the run with
# status 1 and leaves its input in BUILD_DIR/findings/<reader>-*: copy it to
# tests/fuzz/<reader>/regressions/ once fixed.
set -uo pipefail
build=$(cd "$1" && pwd) seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$build/findings"
status=0
for reader in "$@"; do
  mkdir -p "$build/corpus/$reader"
  seeds=("$here/$reader/corpus")
  [ -d "$here/$reader/regressions" ] && seeds+=("$here/$reader/regressions")
  log="$build/findings/$reader.log"
  echo "== fuzz $reader: $seconds s"
  "$build/fuzz_$reader" "$build/corpus/$reader" "${seeds[@]}" \
    -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len=8192 \
    -artifact_prefix="$build/findings/$reader-" -print_final_stats=1 </dev/null >"$log" 2>&1
  rc=$?
  grep -E '^#[0-9]+ +DONE|stat::number_of_executed_units|cov: ' "$log" | tail -n 3
  if [ $rc -ne 0 ]; then
    echo "*** fuzz $reader: finding (status $rc); log $log, input:"
    ls "$build/findings/$reader-"* 2>/dev/null | grep -v '\.log$'
    grep -E 'ERROR|kalc fuzz|SUMMARY' "$log" | head -n 5
    status=1
  fi
done
exit $status
