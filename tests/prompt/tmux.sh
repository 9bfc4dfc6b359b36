# Sourced by the terminal tests: a tmux session of their own, and the scratch folder $scratch,
# both removed at exit. The sourcing script sets `name` and `scratch` first.
session="kalc-$name-$$"
cleanup() {
  tmux kill-session -t "$session" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- screen:"; tmux capture-pane -p -t "$session" 2>/dev/null; exit 1; }
screen() { tmux capture-pane -p -t "$session"; }
