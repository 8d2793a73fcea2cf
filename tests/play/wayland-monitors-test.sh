#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two monitors on a Wayland desktop: a headless sway with two outputs side by side, the play
# window full screen on the first. The other monitor is the program's too: clicks made there
# are play (the word moves on), and after one of them gives that monitor the focus, Super+Return
# and Alt+Tab still do not reach sway. An output plugged in while playing is covered at once,
# Esc ends it all and sway has its shortcuts back.
#
# Prints how many of the clicks and chords escaped to the desktop. Skipped (exit 77) without
# sway, wtype or jq, or when not run as root (see wayland-session.sh).
# A headless sway has no pointer device, so pointer-keeper keeps a virtual one on the seat for
# the whole test; sway's own cursor commands then move and click it.
# Usage: wayland-monitors-test.sh TUMBALO TUMBALO-WORDS POINTER-KEEPER
set -euo pipefail
tumbalo=$1
words_tool=$2
pointer_keeper=$3

source "$(dirname "$0")/wayland-session.sh"
wayland_session_setup jq

clicks=5 # on the second monitor
rounds=3 # of the two chords, after the clicks

# The program's windows as "OUTPUT FULLSCREEN-MODE", one a line, sorted.
program_windows() {
  as_user swaymsg -t get_tree | jq -r '.nodes[] | select(.type == "output") | .name as $output
    | recurse(.nodes[]?, .floating_nodes[]?) | select(.app_id? == "org.tumbalo.Tumbalo")
    | "\($output) \(.fullscreen_mode)"' | sort
}

# Waits for the program's windows to be exactly $1 (lines as program_windows gives them).
windows_become() {
  wait_for "[ \"\$(program_windows)\" = \"$1\" ]" 100
}

click_at() { # X Y
  as_user swaymsg -q seat seat0 cursor set "$1" "$2"
  as_user swaymsg -q seat seat0 cursor press button1
  as_user swaymsg -q seat seat0 cursor release button1
  sleep 0.3
}

chords() {
  rm -f "$rt"/trace-*
  for _ in $(seq 1 "$rounds"); do
    as_user wtype -M logo -P Return -p Return -m logo
    sleep 0.3
    as_user wtype -M alt -P Tab -p Tab -m alt
    sleep 0.3
  done
  sleep 0.5
}

focused_output() {
  as_user swaymsg -t get_workspaces | jq -r '.[] | select(.focused) | .output'
}

words=()
for I in $(seq 1 40); do words+=("w$I"); done
cp "$pointer_keeper" "$rt/pointer-keeper"
make_list "$tumbalo" "$words_tool" "${words[@]}"

start_sway "output HEADLESS-1 pos 0 0 res 1024x768
output HEADLESS-2 pos 1024 0 res 1024x768
seat seat0 hide_cursor 0" 2
as_user_in_background "$rt/pointer-keeper"
sleep 0.3
as_user swaymsg -q seat seat0 cursor set 512 384
as_user swaymsg -q focus output HEADLESS-1

start_program
covered=true
windows_become "HEADLESS-1 1
HEADLESS-2 1" || covered=false

# Clicks on the other monitor, then the chords; what escaped is told before it is judged.
for _ in $(seq 1 "$clicks"); do click_at 1536 384; done
chords
escaped=$(traces)
echo "chords escaped after clicks on the second monitor: $escaped of $((rounds * 2))"
$covered || fail "the play window and a full-screen cover on the other monitor should be there: $(program_windows)"
echo "ok: full screen, the program covers both monitors"
[ "$(focused_output)" = "HEADLESS-2" ] || fail "the click should have given the second monitor the focus"
program_running || fail "the program ended on a click on the other monitor"
[ "$escaped" -eq 0 ] || fail "$escaped chords escaped to the compositor from the second monitor"
echo "ok: with the focus on the second monitor no chord escapes"

# A third output plugged in while playing is covered, and a click there plays too. (This
# sway cannot take an output away: a headless output refuses to be disabled. The X test and
# the widget test unplug monitors.)
as_user swaymsg -q create_output
windows_become "HEADLESS-1 1
HEADLESS-2 1
HEADLESS-3 1" || fail "the new output should be covered: $(program_windows)"
program_running || fail "the program ended when an output came"
echo "ok: an output plugged in while playing is covered"
x3=$(as_user swaymsg -t get_outputs | jq -r '.[] | select(.name == "HEADLESS-3") | .rect.x')
# The new cover is listed as soon as it is made; it takes the clicks once sway has laid it out.
sleep 0.5
click_at $((x3 + 100)) 100

end_program
first=$(first_word)
# Each click moves on, each Alt+Tab moves on, Super+Return speaks: w1 + clicks + rounds + 1.
expected="w$((1 + clicks + rounds + 1))"
played=$(( ${first#w} - 1 - rounds ))
echo "clicks on the other monitors that played: $played of $((clicks + 1))"
[ "$first" = "$expected" ] || fail "the clicks and chords should have moved the word to $expected, it is '$first'"
echo "ok: clicks on the other monitors play, and the chords do"

chords
[ "$(traces)" -eq $((rounds * 2)) ] || fail "after Esc the compositor should have its shortcuts back, saw $(traces) of $((rounds * 2))"
echo "ok: after Esc the compositor's shortcuts work again"
