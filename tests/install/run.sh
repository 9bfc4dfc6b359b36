#!/usr/bin/env bash
# Usage: run.sh SOURCE_DIR BUILD_DIR. Runs `make install` with PREFIX set to a scratch folder
# on the given build folder and checks that the program and the manual page land
# under it, and nothing outside bin/ and share/man/man1/.
set -u
src=$1
build=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kalc-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL install: $*"; exit 1; }

# -o build: the build folder is the one CTest runs from, already built; its configuration (a
# sanitizer build, another compiler) must not be touched while the tests run.
make -s -C "$src" -o build install BUILD="$build" PREFIX="$scratch/usr" > "$scratch/log" 2>&1 ||
  { cat "$scratch/log"; fail "make install failed"; }
[ -x "$scratch/usr/bin/kalc" ] || fail "no executable $scratch/usr/bin/kalc"
[ -f "$scratch/usr/share/man/man1/kalc.1" ] || fail "no manual page share/man/man1/kalc.1"
cmp -s "$src/doc/kalc.1" "$scratch/usr/share/man/man1/kalc.1" || fail "kalc.1 differs from doc/"
# kalc-extract and its page come along where libclang was found for the build.
skip=()
if [ -x "$build/kalc-extract" ]; then
  [ -x "$scratch/usr/bin/kalc-extract" ] || fail "no executable bin/kalc-extract"
  cmp -s "$src/doc/kalc-extract.1" "$scratch/usr/share/man/man1/kalc-extract.1" ||
    fail "kalc-extract.1 is not installed as in doc/"
  [ "$("$scratch/usr/bin/kalc-extract" --version)" = "kalc-extract version 95" ] ||
    fail "the installed kalc-extract does not answer --version"
  skip=(! -path ./bin/kalc-extract ! -path ./share/man/man1/kalc-extract.1)
fi
extra=$(cd "$scratch/usr" && find . -type f ! -path ./bin/kalc ! -path ./share/man/man1/kalc.1 \
  "${skip[@]}")
[ -z "$extra" ] || fail "unexpected files installed: $extra"
[ "$("$scratch/usr/bin/kalc" --version)" = "kalc version 95" ] ||
  fail "the installed program does not answer --version"
# The page must be well-formed roff: man's formatter reports no warnings for it.
if command -v groff > /dev/null; then
  for page in kalc kalc-extract; do
    [ -f "$scratch/usr/share/man/man1/$page.1" ] || continue
    warnings=$(groff -man -Tutf8 -ww -z "$scratch/usr/share/man/man1/$page.1" 2>&1)
    [ -z "$warnings" ] || fail "groff warns about $page.1: $warnings"
  done
fi
echo "install: passed"
