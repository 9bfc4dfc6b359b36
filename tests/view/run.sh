#!/usr/bin/env bash
# The view page in a real browser. Usage: run.sh KALC BUILD_DIR [SCRIPT.mjs] [args ...]
# Installs the pinned DevTools client (package-lock.json) into BUILD_DIR/view-node once, then
# runs view_test.mjs (or the script named) with node. Without chromium or node the test is
# skipped (status 77), saying so; CI installs both (.ci/run).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
kalc=$(realpath "$1")
build=$(realpath "$2")
shift 2
script=$here/view_test.mjs
if [ $# -gt 0 ] && [[ $1 == *.mjs ]]; then
  script=$1
  shift
fi
for tool in chromium node npm; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (Debian: apt-get install chromium nodejs npm)"
    exit 77
  fi
done
modules=$build/view-node
mkdir -p "$modules"
# Tests side by side install once: the second waits for the first.
(
  flock 9
  if ! cmp -s "$here/package-lock.json" "$modules/package-lock.json" ||
     [ ! -d "$modules/node_modules/chrome-remote-interface" ]; then
    cp "$here/package.json" "$here/package-lock.json" "$modules/"
    (cd "$modules" && npm ci --no-audit --no-fund --loglevel=error) >&2
  fi
) 9>"$modules.lock"
export VIEW_NODE_MODULES=$modules/node_modules
# The tests' screenshots stay in the build folder for a look.
export VIEW_TEST_SHOTS=$build/view-shots
exec node "$script" "$kalc" "$here" "$@"
