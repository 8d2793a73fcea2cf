#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start of the process to the first frame of its play window, seen from outside: the program
# started on a list under its own X server (Xvfb), and bench/first-frame watching the server's
# damage reports from just before the exec. Measured on a 5,000-entry list with 1,000
# 12-megapixel photos (3.9 GB, made by bench/make-photo-list), then on the demo list for
# comparison. Each run gives the time until the window was mapped, until its first frame (the
# first change of its content on the screen) and until the first entry was on the screen (its
# background colour beside the picture); the summary gives the medians (goal: first frame under
# 0.3 s). The program is killed after each run, so it writes nothing back, and its working
# folder removed. The archive stays in the page cache between runs: these are warm starts.
#
# Every list is measured twice: without a sound server, and with one running (a PulseAudio
# server with a null sink, scripts/sound-server, in a runtime folder of its own), as on every
# desktop, where the program connects to it for its speech and clips. MEASURE_LISTS=demo
# measures only the demo list (no 3.9 GB list to make).
#   bench/measure-start.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?build folder}
runs=${2:-5}
lists=${MEASURE_LISTS:-photos demo}
sound_server=$(cd "$(dirname "$0")/../scripts" && pwd)/sound-server
tumbalo=$build/src/tumbalo
first_frame=$build/bench/first-frame
make_list=$build/bench/make-photo-list
demo=$build/demo/Demo.tlo
for tool in "$tumbalo" "$first_frame" $([[ $lists == *photos* ]] && echo "$make_list"); do
  [ -x "$tool" ] || { echo "measure-start: $tool is missing (build it first)" >&2; exit 1; }
done
. "$(dirname "$0")/own-x-server.sh"

# The sound server's runtime folder; the program finds the server through it. Started once, for
# all the runs with a sound server, and stopped when the script ends.
sound_runtime=$work/sound-run
mkdir -p "$sound_runtime"
stop_sound_server() { XDG_RUNTIME_DIR=$sound_runtime pactl exit >/dev/null 2>&1 || true; }
trap 'stop_sound_server; cleanup' EXIT
if ! command -v pulseaudio >/dev/null || ! command -v pactl >/dev/null; then
  echo "measure-start: pulseaudio or pactl is missing (scripts/install-deps installs them)" >&2
  exit 1
fi
XDG_RUNTIME_DIR=$sound_runtime "$sound_server" >/dev/null
XDG_RUNTIME_DIR=$sound_runtime pactl info >/dev/null 2>&1 \
  || { echo "measure-start: the sound server did not start" >&2; exit 1; }

median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }

# measure NAME LIST COLOUR: RUNS starts of the program on LIST, whose first entry shows
# COLOUR (#RRGGBB) at the left edge of the full-screen window, beside its picture; first without
# a sound server (the program's runtime folder has none), then with one.
measure() {
  measure_in "$1, no sound server" "$2" "$3" "$XDG_RUNTIME_DIR"
  measure_in "$1, with a sound server" "$2" "$3" "$sound_runtime"
}

# measure_in NAME LIST COLOUR RUNTIME: the runs with XDG_RUNTIME_DIR=RUNTIME.
measure_in() {
  local name=$1 list=$2 colour=$3 runtime=$4 frames=() shown=() run line map frame probe
  echo "== $name"
  for run in $(seq "$runs"); do
    sync # no run pays for the writes of the one before
    line=$(XDG_RUNTIME_DIR=$runtime "$first_frame" --timeout 120 --probe "4,$((screen_height / 2)),$colour" -- "$tumbalo" "$list" 2>"$work/stderr.txt") \
      || { echo "run $run: ${line:-no result}" >&2; cat "$work/stderr.txt" >&2; exit 1; }
    map=$(sed -n 's/.*map=\([^ ]*\).*/\1/p' <<<"$line")
    frame=$(sed -n 's/.*frame=\([^ ]*\).*/\1/p' <<<"$line")
    probe=$(sed -n 's/.*probe=\([^ ]*\).*/\1/p' <<<"$line")
    echo "run $run: window mapped after $map ms, first frame after $frame ms, first entry on screen after $probe ms"
    frames+=("$frame")
    shown+=("$probe")
    rm -rf "$TUMBALO_HOME/Temp" # the killed program's working folder
  done
  echo "Start to the first frame, $name: median $(median "${frames[@]}") ms, first entry on screen: median $(median "${shown[@]}") ms (goal: first frame under 300 ms); load: $(cut -d' ' -f1-3 /proc/loadavg)"
}

if [[ $lists == *photos* ]]; then
  echo "Making the list of photos ..."
  colour=$("$make_list" "$work/Photos.tlo")
  size=$(stat -c %s "$work/Photos.tlo" | awk '{ printf "%.2f", $1 / 1e9 }')
  measure "5,000 entries with 1,000 12-megapixel photos ($size GB)" "$work/Photos.tlo" "$colour"
  rm -f "$work/Photos.tlo"
fi
if [[ $lists != *demo* ]]; then
  :
elif [ -f "$demo" ]; then
  # The demo list opens on its first entry, "apple" on #FFE4E1.
  measure "the demo list" "$demo" "#FFE4E1"
else
  echo "no demo list at $demo (built with the program's default targets): not measured"
fi
