#!/usr/bin/env bash
# The prompt at a terminal, driven in tmux as a person would: typing, Tab completion of a
# relation name, arrow-up recall, the history carried to the next run; and a history file that is
# binary or huge neither crashes nor stalls the prompt.
# usage: run.sh <kalc binary>
set -u
kalc=$(realpath "$1")
home=$(mktemp -d)
name=prompt scratch=$home
source "$(dirname "$0")/tmux.sh"
# Waits (at most 5 s) until the screen shows pattern.
waitScreen() {
  for _ in $(seq 50); do screen | grep -q -- "$1" && return 0; sleep 0.1; done
  return 1
}
start() {
  tmux kill-session -t "$session" 2>/dev/null
  tmux new-session -d -s "$session" -x 100 -y 30 "cd '$home' && HOME='$home' TERM=xterm '$kalc'"
  waitScreen '^@>' || fail "no prompt"
}

start
tmux send-keys -t "$session" 'randdb 10 1 5' Enter
waitScreen 'Generate 10 tuples' || fail "randdb did not run"
tmux send-keys -t "$session" 'mylongrelation := r1 o r1' Enter
# Tab completes the relation's name from its first letters.
tmux send-keys -t "$session" 'dbsize' Enter
waitScreen 'Size of data base' || fail "dbsize did not run"
tmux send-keys -t "$session" 'mylong' Tab
waitScreen '@> mylongrelation' || fail "Tab did not complete the relation name"
tmux send-keys -t "$session" C-u 'varna' Tab
waitScreen '@> varnames' || fail "Tab did not complete a command word"
tmux send-keys -t "$session" C-u
# Arrow-up twice recalls the statement before dbsize.
tmux send-keys -t "$session" Up Up
waitScreen '@> mylongrelation := r1 o r1' || fail "arrow-up did not recall the statement"
tmux send-keys -t "$session" C-u 'quit' Enter
for _ in $(seq 50); do tmux has-session -t "$session" 2>/dev/null || break; sleep 0.1; done
[ -f "$home/.kalc_history" ] || fail "no history file"
[ "$(cat "$home/.kalc_history")" = "$(printf 'randdb 10 1 5\nmylongrelation := r1 o r1\ndbsize\nquit')" ] ||
  fail "history file: $(cat "$home/.kalc_history")"

# The next run recalls the last run's lines.
start
tmux send-keys -t "$session" Up Up
waitScreen '@> dbsize' || fail "the history did not carry over"
tmux send-keys -t "$session" C-u 'quit' Enter
sleep 0.3

# A binary history file: the prompt works and leaves the file alone.
head -c 100000 /dev/urandom >"$home/.kalc_history"
printf 'dbsize\0' >>"$home/.kalc_history"
sum=$(md5sum <"$home/.kalc_history")
start
tmux send-keys -t "$session" 'dbsize' Enter
waitScreen 'Size of data base' || fail "the prompt stalls on a binary history"
tmux send-keys -t "$session" 'quit' Enter
sleep 0.3
[ "$(md5sum <"$home/.kalc_history")" = "$sum" ] || fail "the binary history file was written over"

# A huge history file (20 MB of lines): only its end is read, the prompt answers at once and the
# file is cut back to the last lines kept.
rm -f "$home/.kalc_history"
yes 'dbsize' | head -n 3000000 >"$home/.kalc_history"
echo 'echo lastline' >>"$home/.kalc_history"
start
tmux send-keys -t "$session" Up
waitScreen '@> echo lastline' || fail "the end of a huge history is not recalled"
tmux send-keys -t "$session" C-u 'quit' Enter
sleep 0.3
lines=$(wc -l <"$home/.kalc_history")
[ "$lines" -le 1000 ] || fail "the history file holds $lines lines"
echo PASS
