#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Esc to the end of the process, seen from outside: a 50,000-entry list opened in the program
# under its own X server (Xvfb), Esc sent through XTEST once the window is up, then the times
# until the window is gone and until the process has ended (goal: under 0.5 s). Prints one
# line per run and the median. With PHOTOS, the list is one of PHOTOS phone photos of 3.9 MB
# (5 entries for each photo, made by bench/make-photo-list), and each run also times "cp" of
# its archive with "sync" of the copy, which the end of the process is measured against (goal:
# window gone under 0.3 s, process ended within 1.5 times cp + sync).
#   bench/measure-close.sh BUILD_DIR [RUNS [PHOTOS]]
set -euo pipefail
build=${1:?build folder}
runs=${2:-5}
photos=${3:-0}
tumbalo=$build/src/tumbalo
words=$build/tools/tumbalo-words
. "$(dirname "$0")/own-x-server.sh"

now_ms() { date +%s%3N; }

if [ "$photos" -gt 0 ]; then
  TUMBALO_HOME=$work "$build/bench/make-photo-list" "$work/Large.tlo" $((photos * 5)) "$photos" 3900000 >/dev/null
  what="$photos photos, $(du -m "$work/Large.tlo" | cut -f1) MB"
else
  # The list: 50,000 words of one to three syllables.
  python3 - "$work/words.txt" <<'PY'
import random, sys
random.seed(7)
syll = ["ba", "ne", "ran", "ko", "mi", "tus", "la", "do", "pe", "gri"]
with open(sys.argv[1], "w") as f:
    for i in range(50000):
        f.write("".join(random.choice(syll) for _ in range(random.randint(1, 3))) + "\n")
PY
  "$words" new "$work/Large.tlo" >/dev/null
  "$words" append "$work/Large.tlo" "$work/words.txt" >/dev/null
  what="50,000 entries"
fi

results=()
gones=()
copies=()
for run in $(seq "$runs"); do
  if [ "$photos" -gt 0 ]; then
    start=$(now_ms)
    cp "$work/Large.tlo" "$work/Copy.tlo" && sync "$work/Copy.tlo"
    copies+=($(( $(now_ms) - start )))
    rm -f "$work/Copy.tlo"
  fi
  "$tumbalo" "$work/Large.tlo" >/dev/null 2>"$work/stderr.txt" &
  pid=$!
  wait_for_window "$pid" >/dev/null || exit 1
  sleep 1.5 # the list is open and shown
  start=$(now_ms)
  xdotool key Escape
  gone=
  while kill -0 "$pid" 2>/dev/null; do
    if [ -z "$gone" ] && [ -z "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true)" ]; then
      gone=$(now_ms)
    fi
    if [ "$(( $(now_ms) - start ))" -gt 30000 ]; then echo "no end within 30 s" >&2; kill "$pid"; break; fi
    sleep 0.005
  done
  wait "$pid" || true
  ended=$(now_ms)
  [ -n "$gone" ] || gone=$ended
  echo "run $run: window gone after $((gone - start)) ms, process ended after $((ended - start)) ms${copies:+, cp + sync ${copies[-1]} ms}"
  results+=($((ended - start)))
  gones+=($((gone - start)))
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
load=$(cut -d' ' -f1-3 /proc/loadavg)
if [ "$photos" -gt 0 ]; then
  echo "Esc, $what: window gone median $(median "${gones[@]}") ms (goal: under 300 ms), process ended median $(median "${results[@]}") ms, cp + sync median $(median "${copies[@]}") ms (goal: at most 1.5 times); load: $load"
else
  echo "Esc to the end of the process, $what: median $(median "${results[@]}") ms (goal: under 500 ms); load: $load"
fi
