#!/usr/bin/env bash
# Where WebKit's sandbox cannot start (here: the host runs without the
# capability to make namespaces, as in many containers), the host says so
# before the first web view and exits 1, naming the person's own switch; it
# never turns the sandbox off itself. With that switch set by the person, the
# same host starts. Needs root, setpriv and a display; skipped (77) where the
# sandbox starts even so.
#   SandboxRefused.sh <animora> <data folder>
set -u
host=$1
data=$2
fail() { echo "FAIL: $*"; exit 1; }
unset WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS
refused=(setpriv --bounding-set -sys_admin --inh-caps -sys_admin)
if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null || [ -z "${DISPLAY:-}" ]; then
  echo "needs root, setpriv and a display"
  exit 77
fi
if "${refused[@]}" /usr/bin/bwrap --unshare-pid --ro-bind / / --proc /proc /bin/true 2>/dev/null; then
  echo "the sandbox starts here even without the capability"
  exit 77
fi
rm -rf "$data"
"${refused[@]}" "$host" --data-dir "$data" >"$data.out" 2>"$data.err"
rc=$?
[ "$rc" = 1 ] || fail "exit code $rc, not 1: $(cat "$data.err")"
grep -q "^animora: WebKit's sandbox for web pages cannot start here (bwrap: " "$data.err" || fail "$(cat "$data.err")"
grep -q "start it yourself with WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1" "$data.err" || fail "$(cat "$data.err")"
grep -q "Error \[animora\] 0 web page sandbox cannot start" "$data/cache/logs/animora.log" || fail "no log line"

# The person's own choice.
WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 "${refused[@]}" "$host" --data-dir "$data" >"$data.out" 2>"$data.err"
rc=$?
[ "$rc" = 0 ] || fail "with the sandbox turned off by the person: exit code $rc: $(cat "$data.err")"
grep -q "start-up complete" "$data/cache/logs/animora.log" || fail "with the sandbox turned off: no start-up"
echo "sandbox refusal said"
