# Sourced by the window measurements: start_xvfb NUM VAR starts Xvfb (1080x1920x24) on display
# :NUM, stopped when the calling script exits, and points DISPLAY at it. VAR names the setting
# that picks another display, for the message when :NUM is taken.
start_xvfb() {
  local num=$1
  if [ -e "/tmp/.X$num-lock" ]; then
    echo "display :$num is in use; $2=N picks another" >&2
    exit 1
  fi
  Xvfb ":$num" -screen 0 1080x1920x24 >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null || true' EXIT
  for _ in $(seq 100); do [ -S "/tmp/.X11-unix/X$num" ] && break; sleep 0.1; done
  export DISPLAY=:$num
}
