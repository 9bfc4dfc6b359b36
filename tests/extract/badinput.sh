#!/usr/bin/env bash
# kalc-extract on bad input: each case a clear message, the exit status it documents, no crash,
# and an output file that was there before left as it was. Usage: badinput.sh KALC_EXTRACT
set -u
ex=$(realpath "$1")
scratch=$(cd "$(mktemp -d "${TMPDIR:-/tmp}/kalc-extract-bad.XXXXXX")" && pwd -P)
trap 'chmod -R u+rwx "$scratch" 2> /dev/null; rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
failed=0
fail() {
  echo "FAIL extract-bad: $*"
  failed=$((failed + 1))
}

printf 'int f(void) { return 0; }\n' > ok.c
db() {  # db NAME CONTENT: a folder NAME holding compile_commands.json
  mkdir -p "$1"
  printf '%s' "$2" > "$1/compile_commands.json"
}
entry="\"directory\": \"$scratch\", \"file\": \"ok.c\""
db badjson "[{$entry \"arguments\": [\"cc\", \"ok.c\"]}]"
db nofile "[{\"directory\": \"$scratch\", \"arguments\": [\"cc\", \"ok.c\"]}]"
db reldir '[{"directory": "build", "file": "ok.c", "arguments": ["cc", "ok.c"]}]'
db notarray "{$entry}"
db noargs "[{$entry}]"
db openquote "[{$entry, \"command\": \"cc -DX='a ok.c\"}]"
db empty '[]'
db truncated "[{$entry, \"arguments\": [\"cc\""
db badescape "[{$entry, \"arguments\": [\"cc\", \"ok\\q.c\"]}]"
db missing "[{\"directory\": \"$scratch\", \"file\": \"gone.c\", \"arguments\": [\"cc\", \"gone.c\"]}]"
mkdir -p loop/sub && printf 'int g(void) { return 1; }\n' > loop/sub/g.c && ln -s .. loop/sub/up

# name | arguments | exit status | text on standard error
cases=(
  "no path|-o x.rsf|1|usage: kalc-extract"
  "no output|ok.c|1|usage: kalc-extract"
  "no such path|-o x.rsf nowhere|1|nowhere: No such file or directory"
  "bad JSON|-o x.rsf badjson|1|badjson/compile_commands.json:1:"
  "entry without file|-o x.rsf nofile|1|the entry has no \"file\" string"
  "relative directory|-o x.rsf reldir|1|\"directory\" is not an absolute path: \"build\""
  "not an array|-o x.rsf notarray|1|a compilation database is a JSON array of entries, not an object"
  "no arguments or command|-o x.rsf noargs|1|neither \"arguments\" nor a \"command\" string"
  "open quote in command|-o x.rsf openquote|1|\"command\" has a quote that is not closed"
  "empty database|-o x.rsf empty|1|the compilation database has no entries"
  "truncated JSON|-o x.rsf truncated|1|unexpected end of the file"
  "unknown escape|-o x.rsf badescape|1|unknown escape '\\q'"
  "output suffix|-o x.txt badjson|1|the output's name must end in .rsf or .ta"
  "output folder missing|-o no/such/x.rsf missing|1|no/such/x.rsf: cannot write the file"
  "unknown option|--fast -o x.rsf ok.c|1|unknown option '--fast'"
  "bad -j|-j 0 -o x.rsf ok.c|1|-j needs a number from 1 to 1024"
  "root name with a slash|--root-name a/b -o x.rsf ok.c|1|--root-name needs a name without '/'"
  "--help not alone|--help -o x.rsf ok.c|1|--help stands alone"
  "file in database missing|-o kept.rsf missing|2|gone.c: cannot read the file"
  "symbolic link loop|-o loop.rsf loop|2|symbolic link loop"
)
printf 'old\n' > x.rsf
for c in "${cases[@]}"; do
  IFS='|' read -r name args want text <<< "$c"
  read -r -a argv <<< "$args"
  "$ex" "${argv[@]}" > out 2> err
  status=$?
  [ "$status" = "$want" ] || fail "$name: exit status $status, expected $want"
  grep -qF -- "$text" err || fail "$name: standard error lacks '$text': $(head -3 err)"
done
[ "$(cat x.rsf)" = "old" ] || fail "a failed run changed the output file"
[ -z "$(ls -A no 2> /dev/null)" ] || fail "a temporary was left behind"
ls .*.tmp* x.rsf.* > /dev/null 2>&1 && fail "a temporary file was left behind"
# A loop is reported and the rest of the folder is still extracted.
grep -qF "contain	loop/sub	loop/sub/g.c" loop.rsf 2> /dev/null ||
  fail "symbolic link loop: the files beside the loop are missing"
# A file of the database that cannot be read is reported; the fact base is still written.
[ -f kept.rsf ] || fail "file in database missing: no fact base written"

if [ "$(id -u)" != 0 ]; then  # root reads any file
  printf 'int h(void) { return 2; }\n' > locked.c && chmod 000 locked.c
  db unreadable "[{\"directory\": \"$scratch\", \"file\": \"locked.c\", \"arguments\": [\"cc\"]}]"
  "$ex" -o u.rsf unreadable > out 2> err
  [ $? = 2 ] && grep -qF "locked.c: cannot read the file: Permission denied" err ||
    fail "unreadable source: $(cat err)"
fi

if [ "$failed" -gt 0 ]; then
  echo "extract-bad: $failed failed"
  exit 1
fi
echo "extract-bad: passed"
