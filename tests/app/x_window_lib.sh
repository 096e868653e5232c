# Shared by the real-window tests (sourced, POSIX sh): clean-up, failure report, polling and whole-
# window captures of the engine's window. The sourcing script sets `out` (its temporary folder, with the
# engine's stderr in $out/err), `probe` (the xwd_probe program) and `pid` (the engine, once started).

cleanup() {
  # SIGTERM would end the engine through its exit sequence; a test that ends early wants it gone now.
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$out"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
    st=0
    wait "$pid" || st=$?
    echo "the engine ended with status $st"
    pid=""
  fi
  echo "--- engine output"
  grep -v "^ALSA" "$out/err" | tail -40 || true
  exit 1
}

# Polls COMMAND (a shell snippet) every 0.2 s for at most SECONDS seconds; gives up when the engine ended.
poll() {
  limit=$(($1 * 5))
  shift
  n=0
  while [ "$n" -lt "$limit" ]; do
    if eval "$@"; then return 0; fi
    [ -n "$pid" ] && { kill -0 "$pid" 2>/dev/null || return 1; }
    sleep 0.2
    n=$((n + 1))
  done
  return 1
}

# Waits at most SECONDS seconds for the engine to end; then `st` holds its exit status and `pid` is
# cleared. Fails (status 1) when it is still running.
game_ended() {
  n=0
  while kill -0 "$pid" 2>/dev/null && [ $n -lt $(($1 * 5)) ]; do sleep 0.2; n=$((n + 1)); done
  kill -0 "$pid" 2>/dev/null && return 1
  st=0
  wait "$pid" || st=$?
  pid=""
}

# The engine's top-level window, once it is mapped.
wid=""
find_window() {
  for w in $(xdotool search --onlyvisible --class kalvoret 2>/dev/null); do
    wid=$w
    return 0
  done
  return 1
}

# Prints the probe's answer for the given points and rectangles (size first); empty when the window
# cannot be captured at this moment.
probe() {
  xwd -silent -id "$wid" -out "$out/shot.xwd" 2>/dev/null || return 0
  "$probe" "$out/shot.xwd" "$@" || true
}
lum() { echo $(($1 + $2 + $3)); }
