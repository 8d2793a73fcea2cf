#!/usr/bin/env bash
# Start of the process to the first frame of its play window, seen from outside: the program
# started on a list under its own X server (Xvfb), and bench/first-frame watching the server's
# damage reports from just before the exec. Measured on a 5,000-entry list with 1,000
# 12-megapixel photos (3.9 GB, made by bench/make-photo-list), then on the demo list for
# comparison. Each run gives the time until the window was mapped, until its first frame (the
# first change of its content on the screen) and until the first entry was on the screen (its
# background colour beside the picture); the summary gives the medians (goal: first frame under
# 0.3 s). The program is killed after each run, so it writes nothing back, and its working
# folder removed. The archive stays in the page cache between runs: these are warm starts.
#   bench/measure-start.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?build folder}
runs=${2:-5}
tumbalo=$build/src/tumbalo
first_frame=$build/bench/first-frame
make_list=$build/bench/make-photo-list
demo=$build/demo/Demo.tlo
for tool in "$tumbalo" "$first_frame" "$make_list"; do
  [ -x "$tool" ] || { echo "measure-start: $tool is missing (build it first)" >&2; exit 1; }
done
. "$(dirname "$0")/own-x-server.sh"

median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }

# measure NAME LIST COLOUR: RUNS starts of the program on LIST, whose first entry shows
# COLOUR (#RRGGBB) at the left edge of the full-screen window, beside its picture.
measure() {
  local name=$1 list=$2 colour=$3 frames=() shown=() run line map frame probe
  for run in $(seq "$runs"); do
    sync # no run pays for the writes of the one before
    line=$("$first_frame" --timeout 120 --probe "4,$((screen_height / 2)),$colour" -- "$tumbalo" "$list" 2>"$work/stderr.txt") \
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

echo "Making the list of photos ..."
colour=$("$make_list" "$work/Photos.tlo")
size=$(stat -c %s "$work/Photos.tlo" | awk '{ printf "%.2f", $1 / 1e9 }')
measure "5,000 entries with 1,000 12-megapixel photos ($size GB)" "$work/Photos.tlo" "$colour"
rm -f "$work/Photos.tlo"
if [ -f "$demo" ]; then
  # The demo list opens on its first entry, "apple" on #FFE4E1.
  measure "the demo list" "$demo" "#FFE4E1"
else
  echo "no demo list at $demo (built with the program's default targets): not measured"
fi
