#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two monitors on X: an Xorg server of its own with the dummy driver, one 2048 x 768 output
# split into two RandR monitors side by side, no window manager. Another program's window
# (xev, which prints every click it gets) sits on the second monitor; the play window goes
# full screen on the first, where the pointer is at start. While it plays, clicks made on the
# second monitor are play (the word moves on) and the other window gets none of them; the
# second monitor unplugged and plugged in again while playing is let go and covered again;
# after Esc the other window gets the clicks again.
#
# Prints how many clicks reached the other program while playing. Skipped (exit 77) without
# Xorg, the dummy driver or the X tools, or when not run as root (Xorg needs it).
# Usage: x11-monitors-test.sh TUMBALO TUMBALO-WORDS
set -euo pipefail
tumbalo=$1
words_tool=$2

for tool in Xorg xrandr xdotool xev unzip; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/install-deps installs it)"; exit 77; }
done
[ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] || { echo "SKIP: Xorg's dummy driver is missing"; exit 77; }
[ "$(id -u)" -eq 0 ] || { echo "SKIP: starting Xorg needs root"; exit 77; }

clicks=5
dir=$(mktemp -d /tmp/tumbalo-x11.XXXXXX)
server_pid=""
other_pid=""
program_pid=""
cleanup() {
  for pid in $program_pid $other_pid $server_pid; do
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$dir"
} 2>/dev/null
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

# Waits up to $2 tenths of a second for the command $1 to succeed.
wait_for() {
  for _ in $(seq 1 "$2"); do
    eval "$1" && return 0
    sleep 0.1
  done
  return 1
}

cat >"$dir/xorg.conf" <<'CONF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
EndSection
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 2048 768
  EndSubSection
EndSection
CONF

# A display number of its own (above :40, so tests on the same machine do not meet).
for _ in 1 2 3 4 5; do
  number=$((41 + RANDOM % 400))
  [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] || break
done
export DISPLAY=:$number
Xorg "$DISPLAY" -config "$dir/xorg.conf" -noreset -nolisten tcp -logfile "$dir/xorg.log" >/dev/null 2>&1 &
server_pid=$!
if ! wait_for "xrandr >/dev/null 2>&1" 100; then
  echo "SKIP: Xorg with the dummy driver did not start: $(grep -E '\(EE\)' "$dir/xorg.log" | head -3)"
  exit 77
fi
xrandr --newmode 2048x768_60 130.0 2048 2096 2128 2208 768 771 777 790 -hsync +vsync
xrandr --addmode DUMMY0 2048x768_60
xrandr --output DUMMY0 --mode 2048x768_60
plug_second() { xrandr --setmonitor R 1024/270x768/203+1024+0 none >/dev/null; }
xrandr --setmonitor L 1024/270x768/203+0+0 DUMMY0 >/dev/null
plug_second

# The other program's window on the second monitor, and the clicks it got.
xev -event button -geometry 400x300+1300+200 >"$dir/other.log" 2>&1 &
other_pid=$!
wait_for "xdotool search --onlyvisible --name '^Event Tester$' >/dev/null 2>&1" 100 || fail "xev did not come up: $(cat "$dir/other.log")"
got_clicks() { grep -c '^ButtonPress' "$dir/other.log" || true; }
click_second() {
  for _ in $(seq 1 "$clicks"); do
    xdotool mousemove 1500 350 click 1
    sleep 0.2
  done
  sleep 0.5
}

before=$(got_clicks)
click_second
[ $(($(got_clicks) - before)) -eq "$clicks" ] || fail "without the program xev should get every click, got $(($(got_clicks) - before))"
echo "ok: without the program the other window gets the clicks"

# The program, started with the pointer on the first monitor, on a list of its own.
words=()
for I in $(seq 1 40); do words+=("w$I"); done
printf '%s\n' "${words[@]}" >"$dir/words.txt"
mkdir -p "$dir/home"
export TUMBALO_HOME="$dir/home" HOME="$dir" XDG_RUNTIME_DIR="$dir"
chmod 700 "$dir"
"$words_tool" new "$dir/List.tlo" >/dev/null
"$words_tool" append "$dir/List.tlo" "$dir/words.txt" >/dev/null
xdotool mousemove 300 300
QT_QPA_PLATFORM=xcb "$tumbalo" "$dir/List.tlo" >"$dir/program.log" 2>&1 &
program_pid=$!

# The program's windows on screen, as "X Y WIDTH HEIGHT" a line, sorted.
program_windows() {
  for id in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
    xdotool getwindowgeometry --shell "$id" | tr '\n' ' ' | sed -E 's/.*X=([0-9-]+) Y=([0-9-]+) WIDTH=([0-9]+) HEIGHT=([0-9]+).*/\1 \2 \3 \4/'
    echo
  done | sort
}
both="0 0 1024 768
1024 0 1024 768"
wait_for "program_windows | grep -q '^0 0 1024 768$'" 150 || fail "the play window did not go full screen on the first monitor: $(program_windows)"
wait_for "[ \"\$(program_windows)\" = \"$both\" ]" 50 || true
sleep 0.5

before=$(got_clicks)
click_second
reached=$(($(got_clicks) - before))
echo "clicks that reached the other program while playing: $reached of $clicks"
[ "$(program_windows)" = "$both" ] || fail "the second monitor should have a cover of its own: $(program_windows)"
[ "$reached" -eq 0 ] || fail "$reached of $clicks clicks on the second monitor reached another program"
kill -0 "$program_pid" || fail "the program ended"
echo "ok: the second monitor is the program's; no click reaches the other window"

# The second monitor unplugged while playing, then plugged in again.
xrandr --delmonitor R >/dev/null
wait_for "[ \"\$(program_windows)\" = '0 0 1024 768' ]" 50 || fail "the unplugged monitor's cover should be gone: $(program_windows)"
plug_second
wait_for "[ \"\$(program_windows)\" = \"$both\" ]" 50 || fail "the monitor plugged in again should be covered: $(program_windows)"
kill -0 "$program_pid" || fail "the program ended"
before=$(got_clicks)
click_second
[ "$(got_clicks)" -eq "$before" ] || fail "after plugging in again a click reached the other window"
echo "ok: a monitor unplugged is let go, plugged in again it is covered"

xdotool key Escape
wait_for "! kill -0 $program_pid 2>/dev/null" 100 || fail "Esc did not end the program"
program_pid=""
first=$(unzip -p "$dir/List.tlo" Tumbalo.ini | tr -d '\r' | sed -n 's/^FirstWord=//p')
[ "$first" = "w$((1 + 2 * clicks))" ] || fail "the clicks on the second monitor should have moved the word to w$((1 + 2 * clicks)), it is '$first'"
echo "ok: the clicks on the second monitor played"

before=$(got_clicks)
click_second
[ $(($(got_clicks) - before)) -eq "$clicks" ] || fail "after Esc the other window should get the clicks again"
echo "ok: after Esc the other window gets the clicks again"
