#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The keyboard lock on a Wayland desktop, on a real compositor: a headless sway whose
# Super+Return, Alt+Tab and Super+D leave a trace file. With no program the chords reach sway;
# with the play window running natively on Wayland none does and the keys move the word on;
# after Esc sway has its shortcuts back. A compositor that refuses the lock gets the program
# going all the same, with one warning for the adult.
#
# sway refuses to run as root, so it and the program run as an unprivileged user, made here
# when missing. Skipped (exit 77) without sway and wtype, or when not run as root.
# Usage: wayland-lock-test.sh TUMBALO TUMBALO-WORDS
set -euo pipefail
tumbalo=$1
words_tool=$2

source "$(dirname "$0")/wayland-session.sh"
wayland_session_setup

chords() {
  rm -f "$rt"/trace-*
  as_user wtype -M logo -P Return -p Return -m logo
  sleep 0.3
  as_user wtype -M alt -P Tab -p Tab -m alt
  sleep 0.3
  as_user wtype -M logo d -m logo
  sleep 0.7
}

make_list "$tumbalo" "$words_tool" w1 w2 w3 w4 w5 w6 w7 w8

start_sway ""
chords
[ "$(traces)" -eq 3 ] || fail "without the program sway should see all three chords, saw $(traces)"
echo "ok: without the program the compositor's shortcuts work"

start_program
chords
[ "$(traces)" -eq 0 ] || fail "$(traces) of three chords escaped to the compositor while the play window ran"
end_program
first=$(first_word)
# Super+Return speaks the word, Alt+Tab and Super+D each move on: w1 -> w3.
[ "$first" = "w3" ] || fail "the chords should have moved the word from w1 to w3, it is '$first'"
echo "ok: while the play window runs no chord escapes, and they play"
chords
[ "$(traces)" -eq 3 ] || fail "after Esc the compositor should have its shortcuts back, saw $(traces) of 3"
echo "ok: after Esc the compositor's shortcuts work again"
stop_sway

# A compositor that does not grant the lock: the program plays on and warns the adult once.
start_sway "seat * shortcuts_inhibitor disable"
start_program
wait_for "as_user swaymsg -t get_tree | grep -q '\"name\": \"警告\"'" 100 || fail "no warning that the keys are not locked"
[ "$(as_user swaymsg -t get_tree | grep -c '"name": "警告"')" -eq 1 ] || fail "more than one warning"
program_running || fail "the program ended"
echo "ok: where the compositor refuses, the adult is told once and play goes on"
