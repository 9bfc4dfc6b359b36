#!/usr/bin/env bash
# Runs each fuzz target for a set time, one after the other, each in one process (no -jobs):
#   tests/fuzz/run.sh BUILD_DIR SECONDS_EACH READER...
# The seed corpus of a reader is only read; new inputs go to BUILD_DIR/corpus/<reader>. A finding
# (crash, sanitizer report, failed round trip, leak, timeout, memory limit) makes the run end
# with status 1 (after the other readers) and leaves its input in BUILD_DIR/findings/<reader>-*:
# copy it to tests/fuzz/<reader>/regressions/ once fixed. The input is also printed in base64,
# with the run's seed, so that a finding survives a build folder thrown away (as by CI):
#   base64 -d > input <<< '...'; BUILD_DIR/fuzz_<reader> input   (or fuzz_replay_<reader> input)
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
  grep -m 1 '^INFO: Seed:' "$log"
  grep -E '^#[0-9]+ +DONE|stat::number_of_executed_units|cov: ' "$log" | tail -n 3
  if [ $rc -ne 0 ]; then
    echo "*** fuzz $reader: finding (status $rc); log $log"
    grep -E 'ERROR|kalc fuzz|SUMMARY' "$log" | head -n 5
    for input in "$build/findings/$reader-"*; do
      case $input in *.log | *'*') continue ;; esac
      echo "input $input ($(wc -c < "$input") bytes), base64:"
      base64 -w 0 "$input"
      echo
    done
    status=1
  fi
done
exit $status
