#!/usr/bin/env bash
# A second host on a data folder a running host holds is refused with a
# clear message and exit code 1, before it touches the log: the first host's
# log keeps its lines, and the first host runs on to a normal end.
#   SecondHost.sh <animora> <data folder>
set -u
host=$1
data=$2
rm -rf "$data"
mkdir -p "$data"
log="$data/cache/logs/animora.log"
fail() { echo "FAIL: $*"; exit 1; }

# Headless without a display: no web views, nothing but the lock at stake.
env -u DISPLAY "$host" --data-dir "$data" --run-ms 600000 >"$data/first.out" 2>&1 &
first=$!
trap 'kill -TERM "$first" 2>/dev/null' EXIT
# Until the first host reports its start-up complete.
for _ in $(seq 600); do
  grep -q "start-up complete" "$log" 2>/dev/null && break
  kill -0 "$first" 2>/dev/null || fail "the first host ended: $(cat "$data/first.out")"
  sleep 0.1
done
grep -q "start-up complete" "$log" || fail "the first host did not start"

env -u DISPLAY "$host" --data-dir "$data" >"$data/second.out" 2>"$data/second.err"
rc=$?
[ "$rc" = 1 ] || fail "the second host's exit code is $rc, not 1"
[ "$(cat "$data/second.out")" = "starting animora" ] || fail "the second host's screen: $(cat "$data/second.out")"
expected="animora: another animora (process $first) is running on the data folder $data: close it first, or give this one a data folder of its own with --data-dir"
[ "$(cat "$data/second.err")" = "$expected" ] || fail "the second host's error: $(cat "$data/second.err")"
grep -q "start-up complete" "$log" || fail "the first host's log was cut short: $(cat "$log")"

kill -TERM "$first"
wait "$first"
rc=$?
trap - EXIT
[ "$rc" = 143 ] || fail "the first host ended with $rc, not 143"
grep -q "local cache flushed at exit" "$log" || fail "the first host's log lacks its end: $(cat "$log")"
echo "second host refused"
