#!/usr/bin/env bash
# The sign of life during long work, seen on a terminal driven in tmux: a closure and a load show
# their line while they run and leave no trace on the screen when done, nor when Ctrl-C stops
# them; with NO_COLOR set, with TERM=dumb, or with standard error not a terminal, nothing shows.
# usage: busy.sh <kalc binary>
set -u
kalc=$(realpath "$1")
work=$(mktemp -d)
name=busy scratch=$work
source "$(dirname "$0")/tmux.sh"
# Every screen seen (every 0.05 s, at most some 30 s) until the screen shows pattern, into file.
watchUntil() {
  : >"$2"
  for _ in $(seq 600); do
    screen >>"$2"
    grep -q -- "$1" <(screen) && return 0
    sleep 0.05
  done
  return 1
}
# The indicator's line: what runs, then a count or a share, then seconds.
indicator='^[a-z]\+ *[^ ]*: .*, [0-9]\+\.[0-9] s$'
start() {
  tmux kill-session -t "$session" 2>/dev/null
  tmux new-session -d -s "$session" -x 100 -y 30 "cd '$work' && $1 '$kalc' $2"
  for _ in $(seq 50); do screen | grep -q '^@>' && return 0; sleep 0.1; done
  fail "no prompt ($1)"
}

cd "$work"
# A chain of 3,000 links: its closure takes 3,000 rounds and holds 4.5 million tuples.
seq 1 3000 | awk '{ print "r\t" $1 "\t" $1 + 1 }' >chain.rsf
seq 1 20000 | awk '{ print "r\t" $1 "\t" $1 + 1 }' >longchain.rsf  # stopped by Ctrl-C
# Types the statements of the long work, one line each. The load reads the closure twice over
# (9 million tuples), long enough on any machine for its line to show.
typeLong() {
  for line in 'getdb chain.rsf' 'x := r+' 'putdb all.rsf' 'adddb all.rsf' 'putdb all.rsf' \
    'getdb all.rsf' 'dbsize'; do
    tmux send-keys -t "$session" "$line" Enter
  done
}

start "TERM=xterm" ""
typeLong
watchUntil 'Size of data base' seen || fail "the work did not end"
grep -q '^getdb all.rsf: [0-9,]\+ tuples, [0-9]\+\.[0-9] s$' seen || fail "no line during the load"
screen | grep -q "$indicator" && fail "the indicator stayed on the screen"
[ "$(screen | grep -c 'Size of data base')" -eq 1 ] || fail "dbsize did not answer once"
# Ctrl-C during a closure: the line goes, the message stands on a line of its own.
tmux send-keys -t "$session" 'getdb longchain.rsf' Enter 'x := r+' Enter
watchUntil '^closure: round [0-9,]\+, [0-9,]\+ tuples, [0-9]\+\.[0-9] s$' seen ||
  fail "no closure line during a long closure"
tmux send-keys -t "$session" C-c
watchUntil '^\*\*\*Interrupted$' seen || fail "the interruption was not reported on a line of its own"
sleep 0.3
screen | grep -q "$indicator" && fail "the indicator stayed after Ctrl-C"
tmux send-keys -t "$session" 'quit' Enter

# Turned off: no line ever, though the same work runs as long.
for env in "TERM=xterm NO_COLOR=1" "TERM=xterm NO_COLOR=" "TERM=dumb"; do
  start "$env" ""
  typeLong
  watchUntil 'Size of data base' seen || fail "the work did not end ($env)"
  grep -q "$indicator" seen && fail "a line was drawn with $env"
  tmux send-keys -t "$session" 'quit' Enter
done

# Standard error a file, standard output the terminal: nothing at all reaches the file.
start "TERM=xterm" "2>err.txt"
typeLong
watchUntil 'Size of data base' seen || fail "the work did not end (standard error a file)"
tmux send-keys -t "$session" 'quit' Enter
sleep 0.3
[ -s err.txt ] && fail "standard error got: $(od -c err.txt | head -5)"
grep -q "$indicator" seen && fail "a line was drawn with standard error a file"
echo PASS
