#!/usr/bin/env bash
# The installed layout as `cmake --install` lays it out in a temporary
# prefix: every file in its place, programs and plug-ins that find their
# libraries through their own RUNPATH alone, a desktop entry and AppStream
# metadata that the desktop's own checkers accept, the icon at every size of
# the theme, manual pages, the tools and the player bridge running from there.
#
#   install_layout_test.sh BUILD_FOLDER
set -uo pipefail

build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/usr
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
need() {
  command -v "$1" > /dev/null || { echo "FAIL: $1 is missing; install the Debian package $2" >&2; exit 1; }
}
need readelf binutils
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
need python3 python3

if ! cmake --install "$build" --prefix "$prefix" > "$scratch/install.log" 2>&1; then
  cat "$scratch/install.log" >&2
  echo "FAIL: cmake --install" >&2
  exit 1
fi

programs=(bin/corvane bin/corvane-first-user bin/corvane-broadcast-message bin/corvane-sign-update
  lib/corvane/playdeck-bridge "share/corvane/windows/c/Program Files/Windows Playdeck/wmplayer.exe")
plugins=(Bookmarks Connection Playdeck VetchDraw)
files=(lib/corvane/libcorvane_platform.so share/corvane/Images/Logo.png share/corvane/Images/Logo.wbmp
  share/corvane/Images/Logo.bmp share/corvane/Images/Icon-192.png share/corvane/Images/Icon-512.png
  share/corvane/QuickStart.htm share/corvane/WhatsNew.htm
  share/applications/example.corvane.Corvane.desktop share/metainfo/example.corvane.Corvane.metainfo.xml
  share/doc/corvane/copyright share/doc/corvane/changelog.gz)
for program in "${programs[@]}"; do
  [ -f "$prefix/$program" ] && [ -x "$prefix/$program" ] || fail "$program is not an installed program"
done
for plugin in "${plugins[@]}"; do
  [ -f "$prefix/lib/corvane/Plugins/$plugin.so" ] || fail "no plug-in lib/corvane/Plugins/$plugin.so"
done
for file in "${files[@]}"; do
  [ -f "$prefix/$file" ] || fail "$file is missing"
done
# Nothing of the program folder's flat layout is left at the prefix itself.
for stray in Corvane libcorvane_platform.so Plugins Images windows QuickStart.htm bin/Corvane bin/first-user; do
  [ ! -e "$prefix/$stray" ] || fail "$stray lies outside the installed layout"
done

# Each binary names its libraries' folder relative to itself, and every
# library it needs is found without LD_LIBRARY_PATH.
expect_runpath() {
  local file=$1 expected=$2 runpath
  runpath=$(readelf -d "$prefix/$file" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  [ "$runpath" = "$expected" ] || fail "$file has RUNPATH '$runpath', not '$expected'"
  if env -u LD_LIBRARY_PATH ldd "$prefix/$file" | grep -q "not found"; then
    fail "$file needs a library it cannot find: $(env -u LD_LIBRARY_PATH ldd "$prefix/$file" | grep "not found" | tr -s ' \t' ' ')"
  fi
}
for program in bin/corvane bin/corvane-first-user bin/corvane-broadcast-message bin/corvane-sign-update; do
  expect_runpath "$program" '$ORIGIN/../lib/corvane'
done
expect_runpath lib/corvane/playdeck-bridge '$ORIGIN'
for plugin in "${plugins[@]}"; do
  expect_runpath "lib/corvane/Plugins/$plugin.so" '$ORIGIN/..'
done

desktop-file-validate "$prefix/share/applications/example.corvane.Corvane.desktop" ||
  fail "desktop-file-validate refuses the desktop entry"
grep -qx 'Exec=corvane' "$prefix/share/applications/example.corvane.Corvane.desktop" ||
  fail "the desktop entry does not start the installed corvane"
appstreamcli validate --no-net "$prefix/share/metainfo/example.corvane.Corvane.metainfo.xml" > "$scratch/appstream.log" 2>&1 ||
  { cat "$scratch/appstream.log" >&2; fail "appstreamcli validate refuses the metainfo"; }
captions=$(grep -c '<caption>' "$prefix/share/metainfo/example.corvane.Corvane.metainfo.xml")
[ "$captions" -ge 5 ] || fail "the metainfo has $captions screenshot captions, not 5"

# The icon: a PNG of its own size in every folder of the theme a menu or a panel asks for.
for size in 16 22 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/corvane.png"
  dimensions=$(python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read(24)
if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR": sys.exit("not a PNG")
print("%dx%d" % struct.unpack(">II", data[16:24]))' "$icon" 2>&1)
  [ "$dimensions" = "${size}x${size}" ] || fail "$icon: $dimensions"
done

for page in corvane corvane-first-user corvane-broadcast-message corvane-sign-update; do
  manual="$prefix/share/man/man1/$page.1.gz"
  if ! gzip -dc "$manual" 2> /dev/null | grep -q "^\.TH ${page^^} 1 "; then
    fail "no manual page $page(1)"
  fi
done

# The tools run from the install as they are.
"$prefix/bin/corvane-first-user" alice secret 100 8080 > "$scratch/Preferences.xml" ||
  fail "corvane-first-user failed"
grep -q '<Preference ID="Port" Type="1">8080</Preference>' "$scratch/Preferences.xml" ||
  fail "corvane-first-user printed no settings file"
"$prefix/bin/corvane-broadcast-message" --help | grep -q "^usage: broadcast-message" ||
  fail "corvane-broadcast-message --help"
"$prefix/bin/corvane-sign-update" --new-key "$scratch/key.pem" | grep -Eq "[0-9a-f]{64}" ||
  fail "corvane-sign-update made no key"

# The player bridge starts through its Windows path in share/corvane, and
# says it finds no player (this shell offers it no session bus).
launcher="$prefix/share/corvane/windows/c/Program Files/Windows Playdeck/wmplayer.exe"
env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$scratch" \
  timeout 5 "$launcher" > "$scratch/bridge.log" 2>&1
grep -q "^playdeck-bridge: " "$scratch/bridge.log" ||
  fail "the player bridge did not start from the installed launcher: $(cat "$scratch/bridge.log")"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) of the installed layout failed" >&2
  exit 1
fi
echo "the installed layout holds"
