#!/usr/bin/env bash
# DOT and TSV files checked by the programs they are written for: Graphviz renders the pictures
# and reads the names back (gvpr parses with Graphviz's own reader), sqlite3 imports the triples.
# Usage: run.sh KALC
set -u
kalc=$(realpath "$1")
for tool in dot gvpr sqlite3; do
  if ! command -v "$tool" > /dev/null; then
    echo "FAIL: '$tool' is missing; install the Debian packages graphviz and sqlite3 (.ci/run does)"
    exit 1
  fi
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kalc-pictures.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
failed=0
fail() {
  echo "FAIL: $*"
  failed=$((failed + 1))
}
same() {  # what, expected file, actual file
  if ! cmp -s "$2" "$3"; then
    fail "$1"
    diff <(cat -A "$2") <(cat -A "$3") | head -20
  fi
}
has() {  # file, text, what
  grep -qF -- "$2" "$1" || fail "$3: '$2' not in $1"
}

# The awkward names, as the RSF reader takes them and as they are.
long=$(printf 'L%.0s' {1..300})
rsf_names=('"a\"b"' '"back\\slash"' '"end\\"' '"odd\\\"q"' '"tab\there"' '"new\nline"'
           '" lead"' '"trail "' '"cr\rx"' "$long")
names=('a"b' 'back\slash' 'end\' 'odd\"q' $'tab\there' $'new\nline' ' lead' 'trail '
       $'cr\rx' "$long")
{
  echo 'calls main util'
  echo '@_label main "Main program"'
  prev=util
  for n in "${rsf_names[@]}"; do
    echo "calls $prev $n"
    echo "awk main $n"
    prev=$n
  done
  echo 'contain top main'
  echo 'contain top lib'
  echo 'contain lib util'
  echo 'contain lib "a\"b"'
  echo 'contain lib top'
} > f.rsf
mkdir adir
cat > t.kalc <<'KALC'
getdb f.rsf
putdot calls calls.dot
putdottree top tree.dot
puttsv all.tsv
putdb before.rsf
gettsv all.tsv
putdb after.rsf
puttsv again.tsv
putdot calls adir
puttsv adir
KALC
"$kalc" t.kalc > out.txt 2> err.txt
printf "%s\n" "***Error: Sorry, can't open file: 'adir' ( file number = -1 )" \
  "    Reason: Is a directory" \
  "***Error: Sorry, can't open file: 'adir' ( file number = -1 )" \
  "    Reason: Is a directory" > want-err.txt
same "messages of the run" want-err.txt err.txt
same "nothing written to a directory target" /dev/null <(ls -A adir)

# Graphviz reads every name back as it was: nodes in order of first use, then the edges.
cat > names.g <<'G'
N { printf("node[%s]\n", $.name); }
G
cat > edges.g <<'G'
E { printf("edge[%s]->[%s]\n", $.tail.name, $.head.name); }
G
{
  printf 'node[%s]\n' main util "${names[@]}"
} > want-nodes.txt
{
  prev=util
  printf 'edge[%s]->[%s]\n' main util
  for n in "${names[@]}"; do
    printf 'edge[%s]->[%s]\n' "$prev" "$n"
    prev=$n
  done
} > want-edges.txt
gvpr -f names.g calls.dot > nodes.txt 2> gvpr.err
gvpr -f edges.g calls.dot > edges.txt 2>> gvpr.err
same "node names read back by Graphviz" want-nodes.txt nodes.txt
same "edges read back by Graphviz" want-edges.txt edges.txt
same "Graphviz reads calls.dot without complaint" /dev/null gvpr.err

# The rendered picture: every node and edge, the label attribute as the node's text.
if dot -Tsvg calls.dot > calls.svg 2> dot.err; then
  [ "$(grep -c 'class="node"' calls.svg)" = 12 ] || fail "calls.svg: not 12 nodes"
  [ "$(grep -c 'class="edge"' calls.svg)" = 11 ] || fail "calls.svg: not 11 edges"
  has calls.svg '<title>main</title>' "node main"
  has calls.svg '>Main program</text>' "label of main"
  has calls.svg '<title>main&#45;&gt;util</title>' "edge main->util"
  has calls.svg '<title>a&quot;b</title>' "node a\"b"
  has calls.svg '<title>util&#45;&gt;a&quot;b</title>' "edge util->a\"b"
  has calls.svg '<title>a&quot;b&#45;&gt;back\slash</title>' "edge a\"b->back\\slash"
  has calls.svg '>back\slash</text>' "back\\slash shown as it is"
  has calls.svg '>end\</text>' "end\\ shown as it is"
else
  fail "dot -Tsvg calls.dot: $(cat dot.err)"
fi

# The tree: top and lib are clusters, lib inside top; each entity drawn once, in the first
# container that lists it; the cycle lib -> top ends.
if dot -Tsvg tree.dot > tree.svg 2> dot.err; then
  [ "$(grep -c 'class="cluster"' tree.svg)" = 2 ] || fail "tree.svg: not 2 clusters"
  [ "$(grep -c 'class="node"' tree.svg)" = 3 ] || fail "tree.svg: not 3 nodes"
  has tree.svg '<title>cluster_top</title>' "cluster top"
  has tree.svg '<title>cluster_lib</title>' "cluster lib"
  has tree.svg '>Main program</text>' "label of main in the tree"
else
  fail "dot -Tsvg tree.dot: $(cat dot.err)"
fi
cat > inside.g <<'G'
BEG_G { graph_t top = isSubg($G, "cluster_top"); graph_t lib = isSubg(top, "cluster_lib"); }
N { printf("%s top=%s lib=%s\n", $.name, isSubnode(top, $) ? "yes" : "no",
                                      isSubnode(lib, $) ? "yes" : "no"); }
G
printf '%s\n' 'main top=yes lib=no' 'util top=yes lib=yes' 'a"b top=yes lib=yes' > want-inside.txt
gvpr -f inside.g tree.dot > inside.txt 2>&1
same "clusters nest as the contain tree" want-inside.txt inside.txt

# sqlite3 imports the triples with the header as column names, every name byte for byte.
hexes() { for n in "$@"; do printf '%s' "$n" | od -An -v -tx1 | tr -d ' \n' | tr a-f A-F; echo; done; }
hexes "${names[@]}" > want-hex.txt
sqlite3 -batch :memory: > sql.txt 2> sql.err <<'SQL'
.mode tabs
.import all.tsv t
SELECT count(*), count(DISTINCT relation) FROM t;
SELECT count(*) FROM t WHERE source = 'main' AND target = 'Main program';
.headers off
.output hex.txt
SELECT hex(target) FROM t WHERE relation = 'awk' ORDER BY rowid;
SQL
printf '27\t4\n1\n' > want-sql.txt
same "counts seen by sqlite3" want-sql.txt sql.txt
same "sqlite3 imports without complaint" /dev/null sql.err
same "names seen by sqlite3" want-hex.txt hex.txt

# The round trip: puttsv, gettsv gives the same fact base, and the same file again.
same "putdb before and after puttsv and gettsv" before.rsf after.rsf
same "puttsv after gettsv" all.tsv again.tsv

if [ "$failed" -gt 0 ]; then
  echo "$failed failed"
  exit 1
fi
echo "pictures and tables: all passed"
