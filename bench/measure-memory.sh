#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Peak resident memory of the program playing at 3840 x 2160, seen from outside: the program
# started on a list under its own X server (Xvfb at 4K), KEYS keys pressed through XTEST one
# every 0.6 s (past the guards against hammering), then its VmHWM read from /proc. Measured on
# a list whose entries all carry 12-megapixel photos (half of them EXIF-turned), and on a list
# of words alone, which gives what the program needs before any picture.
#   bench/measure-memory.sh BUILD_DIR [KEYS]
set -euo pipefail
build=${1:?build folder}
keys=${2:-40}
tumbalo=$build/src/tumbalo
words=$build/tools/tumbalo-words
make_list=$build/bench/make-photo-list
for tool in "$tumbalo" "$words" "$make_list"; do
  [ -x "$tool" ] || { echo "measure-memory: $tool is missing (build it first)" >&2; exit 1; }
done
screen_width=3840 screen_height=2160
. "$(dirname "$0")/own-x-server.sh"

# peak NAME LIST: plays LIST and prints the peak and the present resident memory.
peak() {
  local name=$1 list=$2 pid
  "$tumbalo" "$list" >/dev/null 2>"$work/stderr.txt" &
  pid=$!
  wait_for_window "$pid" >/dev/null || exit 1
  sleep 1
  for _ in $(seq "$keys"); do
    xdotool key space
    sleep 0.6
  done
  local hwm rss
  hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  printf '%s: peak resident %.1f MB, resident at the end %.1f MB (%d keys, 3840 x 2160)\n' \
    "$name" "$(echo "$hwm / 1024" | bc -l)" "$(echo "$rss / 1024" | bc -l)" "$keys"
}

"$make_list" "$work/Photos.tlo" 200 200 3900000 >/dev/null
seq 1 200 | sed 's/^/word /' >"$work/words.txt"
"$words" new "$work/Words.tlo" >/dev/null
"$words" append "$work/Words.tlo" "$work/words.txt" >/dev/null
peak "200 entries, each with a 12-megapixel photo" "$work/Photos.tlo"
rm -rf "$TUMBALO_HOME"/Temp
peak "200 entries, words alone" "$work/Words.tlo"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
