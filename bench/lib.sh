# bench/lib.sh: helpers shared by the benchmark scripts (source it from bash).
#
# Timing: seconds of wall-clock time. Where a program cannot time itself, a figure is the run
# minus an idle run of the same program in the same round ($EPOCHREALTIME), so start-up costs
# cancel out; medians over several rounds. Peers are installed on demand: sqlite3 from Debian's
# packages, DuckDB's node package into bench/.cache (never into the project).

bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root_dir=$(cd "$bench_dir/.." && pwd)
data_dir="$bench_dir/data"
cache_dir="$bench_dir/.cache"
kalc="$root_dir/build/kalc"
rsfgen="$root_dir/build/rsfgen"
rsfbench="$root_dir/build/rsfbench"

# Seconds taken by a command (its output discarded).
time_cmd() {
  local start=$EPOCHREALTIME
  "$@" > /dev/null 2>&1 || { echo "bench: command failed: $*" >&2; return 1; }
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}

# Writes the files the steps before left in memory out to disk before a timed step, so that no
# tool pays for the writeback of another's output (each round writes gigabytes).
settle() { sync; }

# The median of the numbers given as arguments.
median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "nan"; exit }
    if (NR % 2) printf "%.4f\n", v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# a - b
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f\n", a - b }'; }

# Megabytes per second for a byte count and seconds.
mbps() { awk -v n="$1" -v s="$2" 'BEGIN { if (s <= 0) print "n/a"; else printf "%.1f\n", n / 1e6 / s }'; }

# a / b with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b <= 0) print "n/a"; else printf "%.2f\n", a / b }'; }

file_size() { stat -c %s "$1"; }

# Runs apt-get install for the packages given, updating the lists once.
apt_install() {
  if [ -z "${bench_apt_updated:-}" ]; then
    apt-get update -y > /dev/null && bench_apt_updated=1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y "$@" > /dev/null
}

# GNU time (/usr/bin/time), for the peak memory of a process.
ensure_gnu_time() {
  [ -x /usr/bin/time ] || apt_install time
}

# Peak resident memory in kilobytes of a command (its output discarded).
peak_kb() {
  /usr/bin/time -f '%M' -o "${TMPDIR:-/tmp}/kalc-peak.$$" "$@" > /dev/null 2>&1 ||
    { echo "bench: command failed: $*" >&2; return 1; }
  tail -n 1 "${TMPDIR:-/tmp}/kalc-peak.$$"
  rm -f "${TMPDIR:-/tmp}/kalc-peak.$$"
}

ensure_sqlite3() {
  command -v sqlite3 > /dev/null || apt_install sqlite3
}

# DuckDB through its node package, pinned in tests/sql/nodepkgs.sh and installed by it into the
# repository's .cache/node (the SQL tests use the same).
source "$root_dir/tests/sql/nodepkgs.sh"
duckdb_module="$node_modules_dir/@duckdb/node-api/lib/index.js"
ensure_duckdb() {
  ensure_node_packages
}

# Generates the fact base of N tuples as data/<name>.rsf, its tab-separated copy data/<name>.tsv
# and its TA form data/<name>.ta once; later runs reuse them.
ensure_rsf_data() {
  local n=$1 name=$2
  mkdir -p "$data_dir"
  if [ ! -s "$data_dir/$name.rsf" ] || [ ! -s "$data_dir/$name.tsv" ] ||
    [ ! -s "$data_dir/$name.ta" ]; then
    echo "generating $name ($n tuples)" >&2
    "$rsfgen" "$n" "$data_dir/$name.rsf.part" "$data_dir/$name.tsv.part" "$data_dir/$name.ta.part"
    mv "$data_dir/$name.rsf.part" "$data_dir/$name.rsf"
    mv "$data_dir/$name.tsv.part" "$data_dir/$name.tsv"
    mv "$data_dir/$name.ta.part" "$data_dir/$name.ta"
  fi
}

# Whether BENCH_SKIP (shell globs, separated by blanks) names the case $1.
skipped() {
  local p
  for p in ${BENCH_SKIP:-}; do
    # shellcheck disable=SC2053
    [[ "$1" == $p ]] && return 0
  done
  return 1
}

# calls+ in SQL, over a table calls(s, d): the recursive query the SQL peers run.
closure_sql="WITH RECURSIVE c(s, d) AS (SELECT s, d FROM calls UNION"
closure_sql+=" SELECT c.s, k.d FROM c JOIN calls k ON c.d = k.s) SELECT s, d FROM c"
