#!/bin/sh
# A game killed by a fatal signal leaves its report in the state folder (the version, the signal, the
# log's last lines) and nothing in the folder it was started from; the next start says where it is.
#   crash-test.sh PROGRAM WORK_FOLDER
set -eu
program=$1
work=$2
rm -rf "$work"
mkdir -p "$work/home" "$work/cwd" "$work/state"
unset SPANWISE_QUIET_LOG
export HOME="$work/home" XDG_STATE_HOME="$work/state" SPANWISE_DATA_DIR="$work/data" SDL_AUDIODRIVER=dummy
cd "$work/cwd"
"$program" --headless >"$work/run.log" 2>&1 &
pid=$!
i=0
until [ -e "$work/data/save.lock" ] && grep -q "game mode 1 shown after" "$work/run.log" 2>/dev/null; do
  i=$((i + 1))
  [ "$i" -lt 300 ] || { echo "the game did not reach its menu"; kill "$pid"; exit 1; }
  sleep 0.1
done
kill -SEGV "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 139 ] || { echo "exit status $status, not the signal's 139"; exit 1; }
report="$work/state/spanwise/crash.txt"
[ -f "$report" ] || { echo "no report at $report"; exit 1; }
cat "$report"
grep -q "^spanwise .* crashed$" "$report" && grep -q "^signal: SIGSEGV$" "$report" &&
  grep -q "game mode 1 shown after" "$report" || { echo "the report lacks the version, the signal or the log"; exit 1; }
[ -z "$(ls -A "$work/cwd")" ] || { echo "the crash left files in the working folder: $(ls -A "$work/cwd")"; exit 1; }
"$program" --headless --frames 5 >"$work/again.log" 2>&1
grep -q "the last run crashed: its report is $report" "$work/again.log" || { echo "the next start did not say where the report is"; exit 1; }
echo "crash report: ok"
