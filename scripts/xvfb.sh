# Sourced by scripts/test and scripts/with-display. display_answers DISPLAY
# says whether an X server answers there. start_xvfb starts an Xvfb on a
# display number the server picks itself (-displayfd: a number another
# server holds, even one whose lock file this machine cannot see, is never
# taken), waits until that display answers, then exports DISPLAY and sets
# xvfb_pid; it returns 1 with a message on stderr when no display came up.

display_answers() {
  xdpyinfo -display "$1" >/dev/null 2>&1
}

start_xvfb() {
  local dir number
  dir=$(mktemp -d) || return 1
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/number" >"$dir/log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 300); do
    number=$(cat "$dir/number" 2>/dev/null)
    if [ -n "$number" ] && display_answers ":$number"; then
      export DISPLAY=":$number"
      rm -rf "$dir"
      return 0
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "no Xvfb display came up: $(cat "$dir/log")" >&2
  kill "$xvfb_pid" 2>/dev/null
  rm -rf "$dir"
  xvfb_pid=
  return 1
}
