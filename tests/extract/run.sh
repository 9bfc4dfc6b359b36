#!/usr/bin/env bash
# kalc-extract on the fixture tree. Usage: run.sh KALC_EXTRACT KALC
# The fixture (fixture/proj with its compilation database, fixture/compile_commands.json.in,
# @DIR@ standing for the scratch folder) holds overloads, two static functions of one name, a
# template, a virtual call, calls through function pointers, a function-like macro that calls,
# a header included by several files that defines an inline function, a -D and a quoted -D in a
# database "command", a file that does not compile and a file name with blanks and quotes.
# expected.rsf is its whole fact base, expected-attributes.ta the whole attribute section of its
# TA (each entity's file, line, loc, kind and label, checked against the sources by hand).
set -u
ex=$(realpath "$1")
kalc=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(cd "$(mktemp -d "${TMPDIR:-/tmp}/kalc-extract.XXXXXX")" && pwd -P)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() {
  echo "FAIL extract: $*"
  failed=$((failed + 1))
}
sorted() { LC_ALL=C sort "$@"; }

cp -R "$here/fixture/proj" "$scratch/"
sed "s|@DIR@|$scratch|g" "$here/fixture/compile_commands.json.in" \
  > "$scratch/proj/compile_commands.json"
cd "$scratch" || exit 1

# Every tuple, from the folder that holds the database, on two threads.
"$ex" -j 2 -o out.rsf proj 2> err
status=$?
[ "$status" = 2 ] || fail "exit status $status, expected 2 (broken.c does not compile)"
grep -qF "proj/src/c/broken.c:3:27: error: use of undeclared identifier 'missing_value'" err ||
  fail "clang's diagnostic for broken.c is not on standard error: $(cat err)"
grep -qF "compilation database proj/compile_commands.json: 10 files" err ||
  fail "does not say that it read the compilation database: $(cat err)"
if ! diff -u --label expected --label actual <(sorted "$here/expected.rsf") <(sorted out.rsf); then
  fail "the fact base differs from expected.rsf"
fi
# The order written is sorted, so one thread and the database named directly give the same bytes.
"$ex" -j 1 -o one.rsf proj/compile_commands.json 2> /dev/null
cmp -s out.rsf one.rsf || fail "-j 1 writes other bytes than -j 2"

# TA: the same tuples, then one attribute block per entity and one per marked call.
"$ex" -o out.ta proj 2> /dev/null
[ "$(head -1 out.ta)" = "FACT TUPLE :" ] || fail "out.ta does not begin with FACT TUPLE :"
sed -n '2,/^FACT ATTRIBUTE :$/p' out.ta | sed '$d' > ta-tuples
cmp -s ta-tuples out.rsf || fail "the TA file's tuples differ from the RSF file's"
entities=$(grep -c '^\$INSTANCE' out.rsf)
blocks=$(sed -n '/^FACT ATTRIBUTE :$/,$p' out.ta | grep -c $'\t{')
[ "$blocks" = $((entities + 3)) ] ||
  fail "$blocks attribute blocks for $entities entities and 3 marked calls"
sed -n '/^FACT ATTRIBUTE :$/,$p' out.ta |
  diff -u --label expected --label actual "$here/expected-attributes.ta" - ||
  fail "the attributes differ from expected-attributes.ta"

# kalc reads both back and writes the same bytes: names are quoted as its writers quote them.
printf '%s\n' 'getdb "out.rsf"' 'putdb "back.rsf"' 'getta "out.ta"' 'putta "back.ta"' > rt.kalc
"$kalc" --strict rt.kalc > rt.out 2>&1 || fail "kalc could not read the output: $(cat rt.out)"
cmp -s out.rsf back.rsf || fail "kalc's putdb of out.rsf differs from it"
cmp -s out.ta back.ta || fail "kalc's putta of out.ta differs from it"

# --no-system: the tuples that name nothing outside the tree.
"$ex" --no-system -o nosys.rsf proj 2> /dev/null
grep -vE $'\t(printf|stdio\\.h|cstdio)$' "$here/expected.rsf" | sorted > want-nosys
sorted nosys.rsf | diff -u --label expected --label actual want-nosys - ||
  fail "--no-system leaves other tuples"

# --macros: the macros defined in the tree and the functions that expand them (NAME comes from
# the command line, outside the tree).
"$ex" --macros -o macros.rsf proj 2> /dev/null
{
  cat "$here/expected.rsf"
  printf '%s\t%s\t%s\n' '$INSTANCE' SHOW Macro '$INSTANCE' UTIL_H Macro \
    contain proj/src/c/two.c SHOW contain proj/src/c/util.h UTIL_H uses two SHOW uses name NAME
} | sorted > want-macros
sorted macros.rsf | diff -u --label expected --label actual want-macros - ||
  fail "--macros: the fact base differs"

# Standard output, and TA there with --ta.
"$ex" -o - proj 2> /dev/null | cmp -s - out.rsf || fail "-o - differs from the RSF file"
"$ex" --ta -o - proj 2> /dev/null | cmp -s - out.ta || fail "--ta -o - differs from the TA file"

# A source folder without a database: every source file, the folders with headers as include
# paths, -D passed on; a non-UTF-8 file name is a name like any other.
mkdir -p plain/inc
printf '#define LIMIT 3\n' > plain/inc/defs.h
printf '#include "defs.h"\n#ifdef WIDE\nint wide(void) { return LIMIT; }\n#endif\nint narrow(void) { return 0; }\n' \
  > plain/a.c
printf 'int latin(void) { return 1; }\n' > plain/$'\xe9t\xe9.c'
"$ex" -D WIDE -o plain.rsf plain 2> err
status=$?
[ "$status" = 0 ] || fail "source folder: exit status $status: $(cat err)"
grep -qF "no compilation database: 2 source files under $scratch/plain" err ||
  fail "source folder: does not say that no database was used: $(cat err)"
printf '%s\t%s\t%s\n' \
  '$INSTANCE' plain Dir '$INSTANCE' plain/inc Dir '$INSTANCE' plain/a.c File \
  '$INSTANCE' plain/inc/defs.h File '$INSTANCE' plain/$'\xe9t\xe9.c' File \
  '$INSTANCE' wide Function '$INSTANCE' narrow Function '$INSTANCE' latin Function \
  contain plain plain/inc contain plain plain/a.c contain plain plain/$'\xe9t\xe9.c' \
  contain plain/inc plain/inc/defs.h contain plain/a.c wide contain plain/a.c narrow \
  contain plain/$'\xe9t\xe9.c' latin include plain/a.c plain/inc/defs.h | sorted > want-plain
sorted plain.rsf | diff -u --label expected --label actual want-plain - ||
  fail "source folder: the fact base differs"
# --root-name names the root in place of its folder.
"$ex" -D WIDE --root-name top -o top.rsf plain 2> /dev/null
sed 's/plain/top/g' want-plain | sorted | diff -u --label expected --label actual - <(sorted top.rsf) ||
  fail "--root-name: the fact base differs"

# --help and --version stand alone.
"$ex" --help | grep -q '^usage: kalc-extract \[options\] -o OUT PATH$' || fail "--help"
[ "$("$ex" --version)" = "kalc-extract version 95" ] || fail "--version"

if [ "$failed" -gt 0 ]; then
  echo "extract: $failed failed"
  exit 1
fi
echo "extract: passed"
