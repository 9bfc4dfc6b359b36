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

# A line that opens a statement is continued (".. ") to its closing line, then runs as one
# script: a false if with elsif and else, a nested loop left by exit, a for over a set.
start
tmux send-keys -t "$session" 'x := 2' Enter
tmux send-keys -t "$session" 'if x > 5 then' Enter
waitScreen '^\.\.$' || fail "no continuation prompt after an if line"
for line in 'put "wrong: then"' 'elsif x > 1 then' 'loop' 'put "in loop"' 'exit' 'end loop' \
  'for e in { "a", "b" }' 'e' 'end for' 'else' 'put "wrong: else"' 'end if'; do
  tmux send-keys -t "$session" "$line" Enter
done
waitScreen '^### forStmtDepth: 1' || fail "the statement did not run to its end"
[ "$(screen | grep -c '^in loop$')" -eq 1 ] || fail "the loop did not run once"
screen | grep -q '^ *a$' && screen | grep -q '^ *b$' || fail "the for did not run per element"
[ "$(screen | grep -c '^[^.].*wrong')" -eq 0 ] || fail "a branch ran that must not"
screen | grep -q "ends with" && fail "the statement met the end of its one-line script"
# Ctrl-C at the continuation prompt drops the unfinished statement; the prompt goes on.
tmux send-keys -t "$session" 'if 1 == 1 then' Enter 'put "dropped"' Enter
waitScreen '^\.\. put "dropped"' || fail "no continuation of the second if"
tmux send-keys -t "$session" C-c
waitScreen '^@>$' || fail "no prompt after Ctrl-C"
tmux send-keys -t "$session" 'put "still here"' Enter
waitScreen '^still here' || fail "the prompt does not go on after Ctrl-C"
screen | grep -q '^dropped' && fail "the dropped statement ran"
tmux send-keys -t "$session" 'quit' Enter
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
