#!/bin/sh
# expect.sh CODE PATTERN COMMAND...: runs COMMAND and passes when it exits with CODE (0, or 1 for
# any failure) and its output (stdout and stderr) matches the extended regular expression PATTERN.
code=$1 pattern=$2
shift 2
out=$("$@" 2>&1)
got=$?
printf '%s\n' "$out"
if [ "$code" = 0 ] && [ "$got" -ne 0 ]; then echo "expect: exit code $got, expected 0"; exit 1; fi
if [ "$code" != 0 ] && [ "$got" -eq 0 ]; then echo "expect: exit code 0, expected a failure"; exit 1; fi
printf '%s\n' "$out" | grep -Eq -- "$pattern" || { echo "expect: no line matches '$pattern'"; exit 1; }
