#!/bin/sh
# The open puzzle collection's Bridges program (Debian's sgt-puzzles) and ours read each other's
# puzzle IDs. It reads IDs on standard input with --print: it must accept the ID of every shipped
# four-direction level, except those with two islands side by side, which it refuses ("joined
# islands") and our tool says so. We solve and finish by hints the puzzles its generator makes.
# usage: collection_ids.sh SPANWISE_LEVELS SGT_BRIDGES PACKS_DIR
set -u
levels=$1
sgt=$2
packs=$3
status=0
accepted=0
note=$(mktemp)
trap 'rm -f "$note"' EXIT
for pack in 0:40 1:100 2:40 3:100 8:40 9:100 10:40 11:100 16:60 17:60; do
  p=${pack%%:*}
  n=${pack##*:}
  l=0
  while [ $l -lt "$n" ]; do
    id=$("$levels" id "$p:$l" --dir "$packs" 2>"$note") || { echo "no ID for $p:$l"; status=1; }
    refusal=$(echo "$id" | "$sgt" --print 1x1 2>&1 >/dev/null)
    if grep -q 'side by side' "$note"; then
      case "$refusal" in
        *"joined islands"*) ;;
        *) echo "$p:$l: side by side, yet the collection's program says '$refusal' to $id"; status=1 ;;
      esac
    elif [ -n "$refusal" ]; then
      echo "$p:$l: the collection's program refuses $id: $refusal"
      status=1
    else
      accepted=$((accepted + 1))
      "$levels" solve "$id" >/dev/null || { echo "$p:$l: our solver does not prove $id unique"; status=1; }
    fi
    l=$((l + 1))
  done
done
echo "the collection's program takes $accepted shipped levels"
[ $accepted -gt 0 ] || status=1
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
