# Sourced by the terminal tests: a tmux server and session of their own, and the scratch folder
# $scratch, all removed at exit. The sourcing script sets `name` and `scratch` first.
# Each test runs its own server (its own socket), so that tests run side by side never share
# one: a session ended by one test cannot take down the server another is starting on.
session="kalc-$name-$$"
tmuxSocket="kalc-$name-$$"
tmux() { command tmux -L "$tmuxSocket" "$@"; }
cleanup() {
  tmux kill-server 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- screen:"; tmux capture-pane -p -t "$session" 2>/dev/null; exit 1; }
screen() { tmux capture-pane -p -t "$session"; }
