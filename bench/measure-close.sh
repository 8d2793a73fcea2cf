#!/usr/bin/env bash
# Esc to the end of the process, seen from outside: a 50,000-entry list opened in the program
# under its own X server (Xvfb), Esc sent through XTEST once the window is up, then the times
# until the window is gone and until the process has ended (goal: under 0.5 s). Prints one
# line per run and the median.
#   bench/measure-close.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?build folder}
runs=${2:-5}
tumbalo=$build/src/tumbalo
words=$build/tools/tumbalo-words
. "$(dirname "$0")/own-x-server.sh"

now_ms() { date +%s%3N; }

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

results=()
for run in $(seq "$runs"); do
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
  echo "run $run: window gone after $((gone - start)) ms, process ended after $((ended - start)) ms"
  results+=($((ended - start)))
done
median=$(printf '%s\n' "${results[@]}" | sort -n | sed -n "$(( (${#results[@]} + 1) / 2 ))p")
echo "Esc to the end of the process, 50,000 entries: median $median ms (goal: under 500 ms); load: $(cut -d' ' -f1-3 /proc/loadavg)"
