#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/run as a parent uses it: the program plays a copy of the demo in the user's data folder
# and keeps its working folders and log there, so the built demo, which the demo test reads,
# stays byte for byte whatever the parent changes; a second run plays the parent's copy again.
#   run-script-test.sh SOURCE_DIR BUILD_DIR TUMBALO_WORDS
set -uo pipefail
source_dir=$1
build=$2
words=$3
demo=$build/demo/Demo.tlo
[ -f "$demo" ] || { echo "SKIP: no demo list in $build"; exit 77; }

home=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$home"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

data=$home/.local/share/Tumbalo
copy=$data/Demo.tlo
before=$(sha256sum <"$demo")
# What the build folder held before; the runs add nothing to it.
made_before=$(ls -A "$build/src" "$build/demo")

# Starts scripts/run --no-build as a fresh user would, waits until the program has claimed its
# working folder, checks where its files are, and ends it as a session end does.
run_once() {
  env -u TUMBALO_HOME -u XDG_DATA_HOME HOME="$home" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen \
    BUILD_DIR="$build" bash "$source_dir/scripts/run" --no-build >"$home/run.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  local waited=0
  until compgen -G "$data/Temp/Temp*.owner" >/dev/null; do
    sleep 0.2
    waited=$((waited + 1))
    if [ "$waited" -gt 150 ] || ! kill -0 "$pid" 2>/dev/null; then
      fail "the program did not start (or made no working folder in $data): $(cat "$home/run.log")"
      return
    fi
  done
  local argument
  argument=$(tr '\0' '\n' <"/proc/$pid/cmdline" | tail -n 1)
  [ "$argument" = "$copy" ] || fail "the program plays $argument, not the copy $copy"
  [ "$(ls -A "$build/src" "$build/demo")" = "$made_before" ] || fail "files made in the build folder while running"
  kill -TERM "$pid"
  wait "$pid" || fail "the program did not end cleanly on SIGTERM: $(cat "$home/run.log")"
}

mkdir -p "$home/run"
chmod 700 "$home/run"
run_once
[ -f "$copy" ] || fail "no copy of the demo in $data"
TUMBALO_HOME="$home/tool" "$words" dump "$copy" | grep -q 'apple' || fail "the copy holds no demo words"

# A parent's change to the list played: it stays in the copy, and the built demo is untouched.
printf 'Mama\n' >"$home/words.txt"
TUMBALO_HOME="$home/tool" "$words" append "$copy" "$home/words.txt" >/dev/null || fail "appending to the copy failed"
run_once
TUMBALO_HOME="$home/tool" "$words" dump "$copy" | grep -q 'Mama' || fail "the second run replaced the parent's copy"

[ "$(sha256sum <"$demo")" = "$before" ] || fail "the built demo changed"
[ "$(ls -A "$build/src" "$build/demo")" = "$made_before" ] || fail "files left in the build folder"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "scripts/run plays a copy of the demo in the user's data folder; the built demo is unchanged"
