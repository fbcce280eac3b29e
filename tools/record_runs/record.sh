#!/usr/bin/env bash
# Plays the same scripted headless runs with a fixed clock and keeps every record, so that two
# builds can be compared before and after a change that should not alter behaviour:
#
#   tools/record_runs/record.sh build/test/isorun /tmp/before
#   ... change, rebuild ...
#   tools/record_runs/record.sh build/test/isorun /tmp/after
#   diff -r /tmp/before /tmp/after
#
# OUTDIR must not exist yet, or must be a folder this script wrote before (it is replaced).
set -u
if [[ $# -ne 2 ]]; then
  echo "usage: $0 BINARY OUTDIR" >&2
  exit 2
fi
bin=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
if [[ -e "$out" && ! -e "$out/.record_runs" ]]; then
  echo "$0: $out exists and was not written by this script; give a new folder" >&2
  exit 2
fi
rm -rf -- "$out"
mkdir -p -- "$out" && touch "$out/.record_runs"

run() { # name script args...
  local name=$1 script=$2
  shift 2
  mkdir -p "$out/$name/data"
  "$bin" --headless --clock 1800000000 --data-dir "$out/$name/data" \
    --script "$here/scripts/$script" --record "$out/$name/rec" "$@" \
    > "$out/$name/stdout" 2> "$out/$name/stderr"
  echo $? > "$out/$name/status"
  # The output folder's own path differs between two recordings.
  sed -i "s#$out#OUT#g" "$out/$name/stderr" "$out/$name/rec/log.txt"
}

run android title.jsonl --device android --frames 100
run iphone-title title.jsonl --device iphone --lang zh --frames 100
run iphone-m1 mode1.jsonl --device iphone --lang en --autoplay 20 --frames 2400
run iphone-m2 mode2.jsonl --device iphone --lang en --autoplay 20 --frames 2400
run android-m2 mode2.jsonl --device android --lang zh --autoplay 25 --frames 2400
run ipad-m1 mode1.jsonl --device ipad --lang en --autoplay 20 --frames 2400
run linux-m1 mode1.jsonl --device linux --autoplay 12 --frames 2400
