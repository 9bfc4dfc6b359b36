# tests/sql/nodepkgs.sh: the npm packages the SQL tests and benchmarks use, pinned, installed
# into the git-ignored folder .cache/node of the repository (source it from bash).
#   ensure_node_packages   installs node and npm from Debian when missing, then the packages
#   node_modules_dir       where they are
node_root_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
node_modules_dir="$node_root_dir/.cache/node/node_modules"
node_packages=("@duckdb/node-api@1.5.6-r.1" "node-sql-parser@5.4.0")

ensure_node_packages() {
  if ! command -v node > /dev/null || ! command -v npm > /dev/null; then
    apt-get update -y > /dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y nodejs npm > /dev/null
  fi
  local stamp="$node_root_dir/.cache/node/installed" want="${node_packages[*]}"
  if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
    mkdir -p "$node_root_dir/.cache/node"
    npm install --no-audit --no-fund --silent --prefix "$node_root_dir/.cache/node" \
      "${node_packages[@]}" > /dev/null || return 1
    echo "$want" > "$stamp"
  fi
}
