#!/usr/bin/env bash
# Runs a test program of the ThreadSanitizer build: run.sh REPORT_PREFIX PROGRAM [ARG...]
# ThreadSanitizer's reports go to files REPORT_PREFIX.<pid>, not to stderr, where a test that
# captures stderr (or compares it, as the golden runner does) would take them for the program's
# own output; they are printed after the run, and any report fails it. Address-space
# randomisation is off for the run (setarch -R): clang 14's ThreadSanitizer cannot place its
# shadow memory beside a layout randomised with more bits than it was made for.
set -u
prefix=$1
shift
rm -f "$prefix".*
mkdir -p "$(dirname "$prefix")"
TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}log_path=$prefix" setarch "$(uname -m)" -R "$@"
status=$?
for report in "$prefix".*; do
  [ -f "$report" ] || continue
  echo "ThreadSanitizer report ($report):"
  cat "$report"
  [ "$status" = 0 ] && status=1
done
exit $status
