# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the measurements made from outside the program (measure-close.sh,
# measure-start.sh): a temporary folder $work for the program's home and runtime folder, and
# an X server of their own (Xvfb, screen_width x screen_height, 1280 x 800 unless set before)
# on a free display, kept between the program's runs (-noreset). Both go when the script exits,
# also when it is stopped.
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

screen_width=${screen_width:-1280}
screen_height=${screen_height:-800}
display=
for n in $(seq 90 140); do
  if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then display=:$n; break; fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 "${screen_width}x${screen_height}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
# wait_for_window PID: waits up to 10 s for the visible window of the program PID and prints
# its id; when none comes, prints the program's errors ($work/stderr.txt), stops it and fails.
wait_for_window() {
  local pid=$1 window=
  for _ in $(seq 400); do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.025
  done
  if [ -z "$window" ]; then
    echo "the window did not come up:" >&2
    cat "$work/stderr.txt" >&2 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
    return 1
  fi
  echo "$window"
}
export DISPLAY=$display QT_QPA_PLATFORM=xcb TUMBALO_HOME=$work/home XDG_RUNTIME_DIR=$work/run
mkdir -p "$TUMBALO_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
