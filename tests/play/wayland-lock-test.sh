#!/usr/bin/env bash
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

for tool in sway swaymsg wtype runuser unzip; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/install-deps installs it)"; exit 77; }
done
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: runs sway as another user, which needs root"
  exit 77
fi
user=tumbalotest
id -u "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"

rt=$(mktemp -d /tmp/tumbalo-wayland.XXXXXX)
sway_pid=""
keeper_pid=""
program_pid=""
# Ends a process started through runuser and the user's process under it.
end_tree() {
  [ -n "$1" ] || return 0
  pkill -KILL -P "$1" 2>/dev/null || true
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
} 2>/dev/null
cleanup() {
  pkill -KILL -u "$user" -f "$rt/tumbalo" 2>/dev/null || true
  end_tree "$program_pid"
  end_tree "$keeper_pid"
  end_tree "$sway_pid"
  rm -rf "$rt"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

# Runs a command as the user, on the compositor; the program in Chinese, whose warning title
# the test looks for.
as_user() {
  runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$rt" XDG_RUNTIME_DIR="$rt" WAYLAND_DISPLAY=wayland-1 \
    SWAYSOCK="$rt/sway.sock" TUMBALO_HOME="$rt/home" TUMBALO_LANG=zh "$@"
}

# The same in the background; background_pid is runuser's, whose child is the command.
as_user_in_background() {
  runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$rt" XDG_RUNTIME_DIR="$rt" WAYLAND_DISPLAY=wayland-1 \
    SWAYSOCK="$rt/sway.sock" TUMBALO_HOME="$rt/home" TUMBALO_LANG=zh "$@" >"$rt/background.log" 2>&1 &
  background_pid=$!
}

# Waits up to $2 tenths of a second for the command $1 to succeed.
wait_for() {
  for _ in $(seq 1 "$2"); do
    eval "$1" && return 0
    sleep 0.1
  done
  return 1
}

start_sway() { # $1: extra configuration lines
  cat >"$rt/sway.conf" <<CONF
bindsym Mod4+Return exec touch $rt/trace-super-return
bindsym Mod1+Tab exec touch $rt/trace-alt-tab
bindsym Mod4+d exec touch $rt/trace-super-d
$1
CONF
  chown "$user" "$rt/sway.conf"
  runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$rt" XDG_RUNTIME_DIR="$rt" SWAYSOCK="$rt/sway.sock" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$rt/sway.conf" \
    >"$rt/sway.log" 2>&1 &
  sway_pid=$!
  wait_for "[ -S $rt/wayland-1 ] && [ -S $rt/sway.sock ]" 100 || fail "sway did not start: $(tail -3 "$rt/sway.log")"
  # A keyboard that stays: each wtype below brings a keyboard of its own and takes it away
  # again, and a seat without any keyboard in between loses the client's keyboard focus.
  as_user_in_background wtype -s 3600000
  keeper_pid=$background_pid
  sleep 0.3
}

stop_sway() {
  end_tree "$program_pid"
  end_tree "$keeper_pid"
  end_tree "$sway_pid"
  program_pid=""
  keeper_pid=""
  sway_pid=""
  rm -f "$rt/wayland-1" "$rt/wayland-1.lock" "$rt/sway.sock"
}

chords() {
  rm -f "$rt"/trace-*
  as_user wtype -M logo -P Return -p Return -m logo
  sleep 0.3
  as_user wtype -M alt -P Tab -p Tab -m alt
  sleep 0.3
  as_user wtype -M logo d -m logo
  sleep 0.7
}

traces() { ls "$rt" | grep -c '^trace-' || true; }

start_program() {
  as_user_in_background "$rt/tumbalo" "$rt/List.tlo"
  program_pid=$background_pid
  # The window's app_id is the desktop entry's name, so desktops find its icon and entry.
  wait_for "as_user swaymsg -t get_tree | grep -q '\"app_id\": \"org.tumbalo.Tumbalo\"'" 150 \
    || fail "the play window did not appear"
  sleep 1 # the compositor has granted the lock by now
}

# The program and a list of eight words, where the user can reach them.
cp "$tumbalo" "$rt/tumbalo"
printf 'w1\nw2\nw3\nw4\nw5\nw6\nw7\nw8\n' >"$rt/words.txt"
mkdir -p "$rt/home"
TUMBALO_HOME="$rt/home" "$words_tool" new "$rt/List.tlo" >/dev/null
TUMBALO_HOME="$rt/home" "$words_tool" append "$rt/List.tlo" "$rt/words.txt" >/dev/null
chown -R "$user" "$rt"
chmod 700 "$rt"

start_sway ""
chords
[ "$(traces)" -eq 3 ] || fail "without the program sway should see all three chords, saw $(traces)"
echo "ok: without the program the compositor's shortcuts work"

start_program
chords
[ "$(traces)" -eq 0 ] || fail "$(traces) of three chords escaped to the compositor while the play window ran"
as_user wtype -k Escape
wait_for "! pgrep -u $user -f '$rt/tumbalo' >/dev/null" 100 || fail "Esc did not end the program"
first=$(unzip -p "$rt/List.tlo" Tumbalo.ini | tr -d '\r' | sed -n 's/^FirstWord=//p')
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
pgrep -u "$user" -f "$rt/tumbalo" >/dev/null || fail "the program ended"
echo "ok: where the compositor refuses, the adult is told once and play goes on"
