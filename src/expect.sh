#!/bin/sh
# expect.sh CODE PATTERN COMMAND...: runs COMMAND and passes when it exits with exactly CODE and a
# line of its output (stdout and stderr) matches the extended regular expression PATTERN. Both
# together tell the failure a test expects from a crash or an unrelated error.
code=$1 pattern=$2
shift 2
out=$("$@" 2>&1)
got=$?
printf '%s\n' "$out"
[ "$got" -eq "$code" ] || { echo "expect: exit code $got, expected $code"; exit 1; }
printf '%s\n' "$out" | grep -Eq -- "$pattern" || { echo "expect: no line matches '$pattern'"; exit 1; }
