#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Kills tumbalo-words with SIGKILL at random moments while it appends to a list and saves it,
# TRIALS times, and checks after each kill that the list and its ".~lo" backup both open and
# that the list holds either all of the appended entries or none of them. The list holds
# pictures, one of them damaged (a byte of its data flipped), which every save copies from the
# old archive as stored: at the end they are all there as they were, byte for byte. After the last trial
# one more run on the list (the next start) must leave nothing behind: no temporary archives or
# copies beside the list, no lock file, no working folder, nothing in the temporary folder.
#
#   kill-during-save.sh TOOL [TRIALS]      TRIALS: 20 by default; 100 for the full run
set -euo pipefail

TOOL=$1
TRIALS=${2:-20}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export TUMBALO_HOME=$WORK/home TMPDIR=$WORK/tmp
mkdir -p "$TUMBALO_HOME" "$TMPDIR" "$WORK/lists" "$WORK/sources"
LIST=$WORK/lists/List.tlo
BACKUP=$WORK/lists/List.~lo

fail() {
    echo "kill-during-save: $*" >&2
    exit 1
}

entries() { "$TOOL" dump "$1" | wc -l; }

now_ms() { date +%s%3N; }

# A list of some size, so that a save takes long enough to be hit.
"$TOOL" new "$LIST"
seq -f "start%g" 1 5000 > "$WORK/sources/start.txt"
"$TOOL" append "$LIST" "$WORK/sources/start.txt" > /dev/null

# Pictures for 20 entries, brought in from an unpacked list folder; then one of them damaged.
"$TOOL" new "$WORK/sources/Photos.tlo"
seq -f "photo%g" 1 20 > "$WORK/sources/photo-words.txt"
"$TOOL" append "$WORK/sources/Photos.tlo" "$WORK/sources/photo-words.txt" > /dev/null
python3 - "$WORK/sources/Photos.tlo" "$WORK/sources/photos" << 'PY'
import os, sys, zipfile
zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])
for row in range(2, 22):
    with open(os.path.join(sys.argv[2], "Photo%d.ADO" % row), "wb") as f:
        f.write(b"\xff\xd8\xff" + os.urandom(200000))
PY
"$TOOL" append "$LIST" "$WORK/sources/photos" > /dev/null

# The pictures' entries as stored: name, CRC and packed bytes, read without checking them.
stored_photos() {
    python3 - "$1" << 'PY'
import hashlib, struct, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z, open(sys.argv[1], "rb") as f:
    for i in sorted(z.infolist(), key=lambda i: i.filename):
        if not i.filename.startswith("Photo"):
            continue
        f.seek(i.header_offset)
        head = f.read(30)
        name_len, extra_len = struct.unpack("<HH", head[26:30])
        f.seek(i.header_offset + 30 + name_len + extra_len)
        print(i.filename, i.CRC, hashlib.sha256(f.read(i.compress_size)).hexdigest())
PY
}
python3 - "$LIST" << 'PY'
import struct, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    i = min((i for i in z.infolist() if i.filename.startswith("Photo")), key=lambda i: i.filename)
with open(sys.argv[1], "r+b") as f:
    f.seek(i.header_offset)
    name_len, extra_len = struct.unpack("<HH", f.read(30)[26:30])
    at = i.header_offset + 30 + name_len + extra_len + i.compress_size // 2
    f.seek(at)
    byte = f.read(1)
    f.seek(at)
    f.write(bytes([byte[0] ^ 0xFF]))
PY
Photos=$(stored_photos "$LIST")
[ "$(echo "$Photos" | wc -l)" -eq 20 ] || fail "the list holds $(echo "$Photos" | wc -l) pictures instead of 20"

# How long one append takes: the kills fall anywhere within it.
seq -f "probe%g" 1 300 > "$WORK/sources/probe.txt"
Started=$(now_ms)
"$TOOL" append "$LIST" "$WORK/sources/probe.txt" > /dev/null
Span=$(( $(now_ms) - Started + 20 ))

Killed=0 Finished=0 Changed=0 Temporaries=0
HadBackup=$([ -f "$BACKUP" ] && echo 1 || echo 0)
for ((Trial = 1; Trial <= TRIALS; ++Trial)); do
    Before=$(entries "$LIST")
    seq -f "trial${Trial}_%g" 1 300 > "$WORK/sources/words.txt"
    "$TOOL" append "$LIST" "$WORK/sources/words.txt" > /dev/null 2>&1 &
    Pid=$!
    Delay=$(( RANDOM % Span ))
    sleep "$(printf '0.%03d' "$Delay")"
    kill -9 "$Pid" 2> /dev/null || true
    Status=0
    wait "$Pid" 2> /dev/null || Status=$?
    if ((Status == 137)); then Killed=$((Killed + 1)); elif ((Status == 0)); then Finished=$((Finished + 1)); fi

    After=$(entries "$LIST") || fail "trial $Trial: the list no longer opens"
    if ((After == Before + 300)); then
        Changed=$((Changed + 1))
    elif ((After != Before)); then
        fail "trial $Trial: the list went from $Before to $After entries"
    fi
    if [ -f "$BACKUP" ]; then
        HadBackup=1
        "$TOOL" dump "$BACKUP" > /dev/null || fail "trial $Trial: the backup no longer opens"
    elif ((HadBackup)); then
        fail "trial $Trial: the backup is gone"
    fi
    if compgen -G "$LIST.tmp*" > /dev/null || compgen -G "$BACKUP.tmp*" > /dev/null; then
        Temporaries=$((Temporaries + 1))
    fi
done

# The next start: a run that takes the list for writing clears what the killed runs left.
: > "$WORK/sources/empty.txt"
"$TOOL" append "$LIST" "$WORK/sources/empty.txt" > /dev/null
Left=$(cd "$WORK/lists" && ls -A | grep -v -x -e 'List.tlo' -e 'List.~lo' || true)
[ -z "$Left" ] || fail "left beside the list: $Left"
[ -z "$(ls -A "$TUMBALO_HOME")" ] || fail "left in the program's folder: $(ls -AR "$TUMBALO_HOME")"
[ -z "$(ls -A "$TMPDIR")" ] || fail "left in the temporary folder: $(ls -A "$TMPDIR")"
"$TOOL" dump "$LIST" > /dev/null || fail "the list no longer opens"
"$TOOL" dump "$BACKUP" > /dev/null || fail "the backup no longer opens"
[ "$(stored_photos "$LIST")" = "$Photos" ] || fail "the pictures of the list changed"
[ "$(stored_photos "$BACKUP")" = "$Photos" ] || fail "the pictures of the backup changed"

echo "kill-during-save: $TRIALS trials, one append ${Span} ms: $Killed killed while running," \
    "$Finished finished, $Changed lists changed; $Temporaries kills left temporary files, all" \
    "cleared at the next start; every list and backup opened; its 20 pictures (one damaged) as" \
    "stored before"
