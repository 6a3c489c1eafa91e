#!/usr/bin/env bash
# The script runner's command line as a newcomer meets it: options, files it
# cannot open, errors on standard error with the script's own line first,
# and a windowless run under an empty environment that prints only what the
# script prints. Each case: arguments, expected status, and what standard
# output and standard error must be (an extended regular expression matched
# against the whole text; empty: nothing at all).
set -u
kamo="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir folder
printf 'print("hello")\n' >hello.lua
printf 'print("second ran")\n' >second.lua
printf 'print("before")\nlocal function inner()\n  local t = nil\n  return t.field\nend\ninner()\n' >fails.lua
printf 'local x =\n' >syntax.lua
cp hello.lua ./-dash.lua

nl=$'\n'
failed=0
# run NAME STATUS STDOUT STDERR ARGS...
run() {
  local name=$1 status=$2 out=$3 err=$4
  shift 4
  # Only the sanitizers' options survive: no display, no runtime folder, no
  # variables of the test environment.
  env -i ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} ${LSAN_OPTIONS:+LSAN_OPTIONS=$LSAN_OPTIONS} \
    "$kamo" "$@" >stdout 2>stderr
  local got=$?
  local problems=""
  [ "$got" = "$status" ] || problems+=" status $got, expected $status;"
  [[ "$(cat stdout)" =~ ^${out}$ ]] || problems+=" standard output does not match ^${out}\$;"
  [[ "$(cat stderr)" =~ ^${err}$ ]] || problems+=" standard error does not match ^${err}\$;"
  if [ -n "$problems" ]; then
    echo "FAIL $name:$problems"
    echo "--- standard output:"; cat stdout
    echo "--- standard error:"; cat stderr
    failed=$((failed + 1))
  fi
}

usage="usage: kamo \[options\] script\.lua .*--version .*"
version="kamo [0-9]+\.[0-9]+\.[0-9]+ \(LuaJIT 2\.[0-9][^)]*\)"
run "--help prints the usage and the versions" 0 "${usage}${nl}${version}" "" --help
run "-h is --help" 0 "${usage}${nl}${version}" "" -h hello.lua
run "--version prints one line" 0 "${version}" "" --version
run "no script: the usage on standard error" 2 "" "${usage}" 
run "an unknown option is refused" 2 "" "kamo: unknown option -x \(kamo --help lists them\)" -x hello.lua
run "after --, a name starting with - is a script" 0 "hello" "" -- -dash.lua
run "a windowless run prints only what the script prints" 0 "hello" "" hello.lua
run "a missing file is said once, with why; the next still runs" 1 "second ran" \
  "kamo: cannot open missing\.lua: No such file or directory" missing.lua second.lua
run "a folder is no script" 1 "" "kamo: cannot open folder: Is a directory" folder
run "an error goes to standard error, the script's line first" 1 "before" \
  "fails\.lua:4: attempt to index local 't' \(a nil value\)${nl}stack traceback:${nl}	fails\.lua:4 in function 'inner'${nl}	fails\.lua:6 in main chunk${nl}.*kamo: fails\.lua failed" \
  fails.lua
run "a syntax error goes to standard error, after the output so far" 1 "hello" "syntax\.lua:2: unexpected symbol near '<eof>'${nl}kamo: syntax\.lua failed" \
  hello.lua syntax.lua
exit $failed
