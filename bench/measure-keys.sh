#!/usr/bin/env bash
# Key to the first repaint of the play window at 3840 x 2160, seen from outside: the program
# started on a list whose 200 entries all carry 12-megapixel photos (half of them EXIF-turned)
# under its own X server (Xvfb at 4K), then bench/key-repaint presses the space key through
# XTEST every 0.2 s and times each key to the first change of the window the X server's damage
# extension reports (goal: 90th percentile under 8 ms), with the processor time the program's
# main thread spent meanwhile (what the key cost, without the stalls of a busy machine). After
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

# play NAME LIST: RUNS starts of the program on LIST, KEYS keys each; prints each run's
# summary and peak resident memory.
play() {
  local name=$1 list=$2 run pid window summary hwm
  for run in $(seq "$runs"); do
    "$tumbalo" "$list" >/dev/null 2>"$work/stderr.txt" &
    pid=$!
    window=$(wait_for_window "$pid") || exit 1
    sleep 1 # the first picture shown, the next decoded
    summary=$("$key_repaint" --keys "$keys" --interval 0.2 --pid "$pid" "$window" | tail -n1) || true
    hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -rf "$TUMBALO_HOME/Temp" # the killed program's working folder
    echo "$name, run $run: $summary peak_resident_mb=$(mb "$hwm") load=$(cut -d' ' -f1-3 /proc/loadavg)"
  done
}

"$make_list" "$work/Photos.tlo" 200 200 3900000 >/dev/null
seq 1 200 | sed 's/^/word /' >"$work/words.txt"
"$words" new "$work/Words.tlo" >/dev/null
"$words" append "$work/Words.tlo" "$work/words.txt" >/dev/null
echo "Key to first repaint at 3840 x 2160 (ms; goal: p90 under 8), peak resident memory (goal: under 120 MB)"
play "12-megapixel photos" "$work/Photos.tlo"
play "words alone" "$work/Words.tlo"
