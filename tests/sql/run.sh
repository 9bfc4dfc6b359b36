#!/bin/bash
# tests/sql/run.sh KALC: kalc --sql against real engines. sqlite3 (Debian), DuckDB (its npm
# package) and PostgreSQL (Debian's server, started here: initdb in a temporary folder, the
# server on a Unix socket in that folder, no TCP, stopped at the end, also when a step fails).
# Runs the differential test in both closure forms, the quoting case, the loud end of an
# unrolled closure that needs more rounds, and parses the scripts written for Trino, Spark and
# BigQuery with an SQL parser for each. Exits 77 (skipped) when an engine is missing.
set -u
kalc=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
seed=${KALC_SQL_SEED:-20261217}
batches=${KALC_SQL_BATCHES:-10}
source "$here/nodepkgs.sh"

skip() { echo "SKIP: $*"; exit 77; }
command -v sqlite3 > /dev/null || skip "sqlite3 is not installed (apt-get install sqlite3)"
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$pgbin" ] && [ -x "$pgbin/initdb" ] || skip "PostgreSQL is not installed (apt-get install postgresql)"
ensure_node_packages || skip "the npm packages could not be installed (node, npm, registry)"
duckdb_module="$node_modules_dir/@duckdb/node-api/lib/index.js"

tmp=$(mktemp -d)
# initdb and postgres refuse to run as root: as root, the server and psql run as the system
# user postgres, which then owns the temporary folder.
runas=()
runas_user=
if [ "$(id -u)" = 0 ]; then
  runas_user=postgres
  runas=(runuser -u postgres --)
  chown postgres "$tmp"
  chmod 755 "$tmp"
fi
pg_stop() {
  [ -f "$tmp/pg/postmaster.pid" ] && "${runas[@]}" "$pgbin/pg_ctl" -D "$tmp/pg" -m immediate stop > /dev/null 2>&1
  rm -rf "$tmp"
}
trap pg_stop EXIT
"${runas[@]}" "$pgbin/initdb" -D "$tmp/pg" -A trust -U postgres --no-sync > "$tmp/initdb.log" 2>&1 ||
  { cat "$tmp/initdb.log"; echo "FAIL: initdb"; exit 1; }
"${runas[@]}" "$pgbin/pg_ctl" -D "$tmp/pg" -w -l "$tmp/pg.log" \
  -o "-c listen_addresses='' -k $tmp -c fsync=off -c synchronous_commit=off -c jit=off" start > /dev/null ||
  { cat "$tmp/pg.log"; echo "FAIL: the PostgreSQL server did not start"; exit 1; }

work="$tmp/work"
mkdir -p "$work"
[ -n "$runas_user" ] && chown "$runas_user" "$work"
status=0
common=(kalc="$kalc" duckdb="$duckdb_module" psql="$pgbin/psql" socket="$tmp" runas="$runas_user"
        engines=sqlite,duckdb,postgresql)
echo "== differential, recursive closures"
node "$here/differential.mjs" "${common[@]}" seed="$seed" batches="$batches" per=300 \
  work="$work/rec" || status=1
echo "== differential, unrolled closures (8 rounds: no path in these bases is longer)"
node "$here/differential.mjs" "${common[@]}" seed=$((seed + 1)) batches=3 per=100 rounds=8 \
  work="$work/unrolled" || status=1
echo "== quoting, long names, an unrolled closure that needs more rounds, refusals"
node "$here/cases.mjs" "${common[@]}" work="$work/cases" sqlparser="$node_modules_dir/node-sql-parser" || status=1
[ -n "$runas_user" ] && chown -R "$runas_user" "$work"
exit $status
