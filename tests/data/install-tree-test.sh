#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and checks what a desktop reads from it: every
# file in its place, the desktop entry and the AppStream metadata valid, the MIME package
# mapping "*.tlo" to the program's type, and the desktop entry opening that type.
#   install-tree-test.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1
id=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for tool in desktop-file-validate appstreamcli update-mime-database update-desktop-database; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps installs it)"; exit 1; }
done

cmake --install "$build" --prefix "$prefix/usr" >/dev/null
share=$prefix/usr/share
for file in bin/tumbalo bin/tumbalo-words \
  share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/mime/packages/$id.xml \
  share/icons/hicolor/scalable/apps/$id.svg share/tumbalo/Demo.tlo; do
  [ -s "$prefix/usr/$file" ] || fail "$file is not installed"
done
for size in 16 22 24 32 48 64 128 256 512; do
  png=$share/icons/hicolor/${size}x${size}/apps/$id.png
  if [ ! -s "$png" ]; then
    fail "the ${size} pixel icon is not installed"
  elif [ "$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}')" != "${size}x${size}" ]; then
    fail "the ${size} pixel icon has another size"
  fi
done

# desktop-file-validate prints hints too; only errors and warnings fail.
report=$(desktop-file-validate "$share/applications/$id.desktop" || true)
if grep -Eq ': (error|warning):' <<<"$report"; then
  fail "desktop entry: $report"
fi
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" || fail "the AppStream metadata does not validate"
appstreamcli validate-tree --no-net "$prefix/usr" || fail "the installed tree does not validate"

# The MIME package compiled as the package manager's trigger does, and the desktop entry
# found for the type, as a file manager looks them up.
XDG_DATA_DIRS=$share update-mime-database "$share/mime"
grep -q ':application/x-tumbalo:\*\.tlo$' "$share/mime/globs2" || fail "the MIME database does not map *.tlo"
update-desktop-database "$share/applications"
grep -qx "application/x-tumbalo=$id.desktop;" "$share/applications/mimeinfo.cache" \
  || fail "no desktop entry opens application/x-tumbalo"
grep -qx "Exec=tumbalo %f" "$share/applications/$id.desktop" || fail "the desktop entry does not hand over the file"

# The installed program answers without a window.
"$prefix/usr/bin/tumbalo" --version | grep -q '^tumbalo ' || fail "the installed program gives no version"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the installed tree is complete and valid"
