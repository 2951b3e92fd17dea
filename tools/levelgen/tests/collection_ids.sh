#!/bin/sh
# The open puzzle collection's Bridges program (Debian's sgt-puzzles) and ours read each other's
# puzzle IDs: it accepts the IDs of shipped levels (it reads IDs on standard input with --print),
# and we solve and finish by hints the puzzles its generator makes.
# usage: collection_ids.sh SPANWISE_LEVELS SGT_BRIDGES PACKS_DIR
set -u
levels=$1
sgt=$2
packs=$3
status=0
for level in 0:0 0:39 1:99 2:7 3:99 8:20 9:99 10:39 11:99 16:59 17:30; do
  id=$("$levels" id "$level" --dir "$packs") || { echo "no ID for $level"; status=1; continue; }
  if ! echo "$id" | "$sgt" --print 1x1 >/dev/null; then
    echo "the collection's program refuses $level: $id"
    status=1
  fi
  "$levels" solve "$id" >/dev/null || { echo "our solver does not prove $level unique: $id"; status=1; }
done
# A fixed seed makes the same puzzles every run.
for params in '7x7m2d0#1' '9x9m2d2#2' '12x15m3d2#3' '15x15m2d1#4'; do
  ids=$("$sgt" --generate 3 "$params") || { echo "the generator failed on $params"; status=1; continue; }
  for id in $ids; do
    out=$("$levels" solve "$id")
    rc=$?
    if [ $rc -ne 0 ] || ! echo "$out" | grep -q '^hint solver: finishes in'; then
      echo "$id: exit $rc"
      echo "$out" | tail -2
      status=1
    fi
  done
done
exit $status
