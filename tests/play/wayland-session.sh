# SPDX-License-Identifier: GPL-3.0-or-later
# What the Wayland script tests share: an unprivileged user (sway refuses to run as root), a
# runtime folder of its own, a headless sway whose Super+Return and Alt+Tab (and Super+D) each
# add a line to a trace file, one virtual keyboard kept on the seat, and the program started
# on a list in that folder. Sourced by the tests; they call wayland_session_setup first.
#
# Skips the test (exit 77) without sway, wtype or the other tools it names, or when not run
# as root.

# Checks the tools and root, makes the user and the runtime folder; "$@" are extra tools.
wayland_session_setup() {
  for tool in sway swaymsg wtype runuser unzip "$@"; do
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
  trap cleanup EXIT
}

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

fail() {
  echo "FAIL: $*"
  exit 1
}

# Runs a command as the user, on the compositor; the program in Chinese, whose warning title
# the tests look for.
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

# $1: extra configuration lines; $2: how many outputs (1 when not given).
start_sway() {
  cat >"$rt/sway.conf" <<CONF
bindsym Mod4+Return exec echo >>$rt/trace-super-return
bindsym Mod1+Tab exec echo >>$rt/trace-alt-tab
bindsym Mod4+d exec echo >>$rt/trace-super-d
$1
CONF
  chown "$user" "$rt/sway.conf"
  runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$rt" XDG_RUNTIME_DIR="$rt" SWAYSOCK="$rt/sway.sock" \
    WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS="${2:-1}" WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$rt/sway.conf" >"$rt/sway.log" 2>&1 &
  sway_pid=$!
  wait_for "[ -S $rt/wayland-1 ] && [ -S $rt/sway.sock ]" 100 || fail "sway did not start: $(tail -3 "$rt/sway.log")"
  # A keyboard that stays: each wtype brings a keyboard of its own and takes it away again,
  # and a seat without any keyboard in between loses the client's keyboard focus.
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

# How many chords reached sway since the trace files were last removed.
traces() { { cat "$rt"/trace-* 2>/dev/null || true; } | wc -l; }

start_program() {
  as_user_in_background "$rt/tumbalo" "$rt/List.tlo"
  program_pid=$background_pid
  # The window's app_id is the desktop entry's name, so desktops find its icon and entry.
  # (grep reads it all: swaymsg cut short by a pipe would fail the pipeline)
  wait_for "as_user swaymsg -t get_tree | grep '\"app_id\": \"org.tumbalo.Tumbalo\"' >/dev/null" 150 \
    || fail "the play window did not appear"
  sleep 1 # the compositor has granted the lock by now
}

program_running() { pgrep -u "$user" -f "$rt/tumbalo" >/dev/null; }

# Esc, and the program has ended.
end_program() {
  as_user wtype -k Escape
  wait_for "! program_running" 100 || fail "Esc did not end the program"
}

# The entry the list was left at, as the program wrote it back.
first_word() { unzip -p "$rt/List.tlo" Tumbalo.ini | tr -d '\r' | sed -n 's/^FirstWord=//p'; }

# The program and a list of the words given, where the user can reach them.
make_list() { # $1: the program, $2: the word list tool, then the words
  local tumbalo=$1 words_tool=$2
  shift 2
  cp "$tumbalo" "$rt/tumbalo"
  printf '%s\n' "$@" >"$rt/words.txt"
  mkdir -p "$rt/home"
  TUMBALO_HOME="$rt/home" "$words_tool" new "$rt/List.tlo" >/dev/null
  TUMBALO_HOME="$rt/home" "$words_tool" append "$rt/List.tlo" "$rt/words.txt" >/dev/null
  chown -R "$user" "$rt"
  chmod 700 "$rt"
}
