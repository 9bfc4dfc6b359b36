#!/usr/bin/env bash
# Golden script tests. Usage: run.sh KALC CASE_DIR [CASE_DIR ...]
#
# A case folder holds the script t.kalc (or only `stdin` for prompt mode), the files it reads,
# expected.out and expected.err, and where needed:
#   args             the arguments, one per line (default: t.kalc when it exists, else none)
#   stdin            standard input (default: empty)
#   env              VAR=value lines added to the environment (KALC_LIB is unset otherwise)
#   expected.status  the exit status (default 0)
#   files/           files the run must leave in the folder, with their exact contents; any
#                    other file the run leaves (one that was not in the case folder) fails it
# kalc runs in a fresh copy of the folder; every output is compared byte for byte, after the
# copy's absolute path is replaced by @DIR@ (in args and env too).
set -u
kalc=$(realpath "$1")
shift
passed=0
failed=0

run_case() {
  local case_dir=$1 name scratch outdir status want_status ok=1
  name=$(basename "$(dirname "$case_dir")")/$(basename "$case_dir")
  scratch=$(cd "$(mktemp -d "${TMPDIR:-/tmp}/kalc-golden.XXXXXX")" && pwd -P)
  outdir=$(mktemp -d "${TMPDIR:-/tmp}/kalc-golden-out.XXXXXX")
  cp -R "$case_dir"/. "$scratch"/
  rm -rf "$scratch/files" "$scratch"/expected.*
  local -a args=() envs=()
  if [ -f "$case_dir/args" ]; then
    mapfile -t args < <(sed "s|@DIR@|$scratch|g" "$case_dir/args")
  elif [ -f "$case_dir/t.kalc" ]; then
    args=(t.kalc)
  fi
  [ -f "$case_dir/env" ] && mapfile -t envs < <(sed "s|@DIR@|$scratch|g" "$case_dir/env")
  local input=/dev/null
  [ -f "$case_dir/stdin" ] && input="$case_dir/stdin"
  (cd "$scratch" && env -u KALC_LIB "${envs[@]}" timeout 120 "$kalc" "${args[@]}" \
      < "$input" > "$outdir/out" 2> "$outdir/err")
  status=$?
  sed -i "s|$scratch|@DIR@|g" "$outdir/out" "$outdir/err"
  want_status=0
  [ -f "$case_dir/expected.status" ] && want_status=$(tr -d ' \n' < "$case_dir/expected.status")
  for stream in out err; do
    local want="$case_dir/expected.$stream"
    [ -f "$want" ] || want=/dev/null
    if ! cmp -s "$want" "$outdir/$stream"; then
      ok=0
      echo "FAIL $name: std$stream differs (--- expected, +++ actual)"
      diff -u --label expected --label actual "$want" "$outdir/$stream" | head -60
    fi
  done
  if [ "$status" != "$want_status" ]; then
    ok=0
    echo "FAIL $name: exit status $status, expected $want_status"
  fi
  if [ -d "$case_dir/files" ]; then
    while IFS= read -r -d '' f; do
      local rel=${f#"$case_dir/files/"}
      if [ ! -f "$scratch/$rel" ]; then
        ok=0
        echo "FAIL $name: file $rel was not written"
      elif ! cmp -s "$f" "$scratch/$rel"; then
        ok=0
        echo "FAIL $name: file $rel differs (--- expected, +++ actual)"
        diff -u --label expected --label actual "$f" "$scratch/$rel" | head -60
      fi
    done < <(find "$case_dir/files" -type f -print0)
  fi
  # Whatever else the run left in the folder (a file, a link, a folder) was not expected.
  while IFS= read -r -d '' f; do
    local rel=${f#"$scratch/"}
    if [ ! -e "$case_dir/$rel" ] && [ ! -L "$case_dir/$rel" ] && [ ! -e "$case_dir/files/$rel" ]; then
      ok=0
      echo "FAIL $name: unexpected file $rel left behind (list it under files/ if it is meant)"
    fi
  done < <(find "$scratch" -mindepth 1 -print0)
  rm -rf "$scratch" "$outdir"
  if [ $ok = 1 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}

for case_dir in "$@"; do run_case "$(realpath "$case_dir")"; done
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
