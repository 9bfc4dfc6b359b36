# The start of a script test, sourced with the test's name and the kalc to test:
#   . "$(dirname "$0")/../lib/scratch.sh" NAME "$1"
# Sets kalc (the binary as an absolute path) and work (a scratch folder, removed at exit, which
# becomes the working directory), and defines fail, which reports a failure and marks the run
# failed (failed=1; failed=0 before the first).
kalc=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/kalc-$1.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL $*"
  failed=1
}
cd "$work" || exit 1
