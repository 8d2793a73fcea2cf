#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Key to the first repaint of the play window at 3840 x 2160, seen from outside: the program
# started on a list whose 200 entries all carry 12-megapixel photos (half of them EXIF-turned)
# under its own X server (Xvfb at 4K), then bench/key-repaint presses the space key through
# XTEST every 0.2 s and times each key to the first change of the window the X server's damage
# extension reports (goal: 90th percentile under 8 ms), with the processor time the program's
# main thread spent meanwhile (what the key cost, without the stalls of a busy machine). There
# is no sound server: speech finds no output and returns at once, as the picture is what is
# measured (with sound the window waits for each word to be said). After
# the keys the program's peak resident memory (VmHWM) is read (goal: under 120 MB), and the
# same for a list of words alone: what the program needs before any picture.
#   bench/measure-keys.sh BUILD_DIR [KEYS] [RUNS]
set -euo pipefail
build=${1:?build folder}
keys=${2:-100}
runs=${3:-3}
tumbalo=$build/src/tumbalo
words=$build/tools/tumbalo-words
make_list=$build/bench/make-photo-list
key_repaint=$build/bench/key-repaint
for tool in "$tumbalo" "$words" "$make_list" "$key_repaint"; do
  [ -x "$tool" ] || { echo "measure-keys: $tool is missing (build it first)" >&2; exit 1; }
done
screen_width=3840 screen_height=2160
. "$(dirname "$0")/own-x-server.sh"

mb() { awk -v kb="$1" 'BEGIN { printf "%.1f", kb / 1024 }'; }

# play NAME LIST SETTLE: RUNS starts of the program on LIST, KEYS keys each; prints each run's
# summary and peak resident memory; the keys start SETTLE seconds after the window.
play() {
  local name=$1 list=$2 settle=$3 run pid window summary hwm
  for run in $(seq "$runs"); do
    "$tumbalo" "$list" >/dev/null 2>"$work/stderr.txt" &
    pid=$!
    window=$(wait_for_window "$pid") || exit 1
    # The list open and its photos unpacked behind it (the disk written, which otherwise holds
    # up the window's own writes), the first picture shown, the next decoded.
    sleep "$settle"
    summary=$("$key_repaint" --keys "$keys" --interval 0.2 --pid "$pid" "$window" | tail -n1) || true
    hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -rf "$TUMBALO_HOME/Temp" && sync # the killed program's working folder
    echo "$name, run $run: $summary peak_resident_mb=$(mb "$hwm") load=$(cut -d' ' -f1-3 /proc/loadavg)"
  done
}

"$make_list" "$work/Photos.tlo" 200 200 3900000 >/dev/null
seq 1 200 | sed 's/^/word /' >"$work/words.txt"
"$words" new "$work/Words.tlo" >/dev/null
"$words" append "$work/Words.tlo" "$work/words.txt" >/dev/null
echo "Key to first repaint at 3840 x 2160 (ms; goal: p90 under 8), peak resident memory (goal: under 120 MB)"
sync
play "12-megapixel photos" "$work/Photos.tlo" 20
sync
play "words alone" "$work/Words.tlo" 2
