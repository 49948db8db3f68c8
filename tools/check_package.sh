#!/usr/bin/env bash
# Builds the Debian package and checks it as a distribution would: lintian
# on the .deb (no error may be reported), and desktop-file-validate and
# appstreamcli on the desktop entry and metainfo it installs.
#
#   tools/check_package.sh [BUILD_FOLDER]
set -euo pipefail
build=${1:-build}
make package BUILD="$build"
deb=$(ls "$build"/corvane_*.deb)
echo "check_package: lintian $deb"
# lintian fails on errors only (its default --fail-on); its warnings are shown.
lintian --info "$deb"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
for entry in "$unpacked"/usr/share/applications/*.desktop; do
  echo "check_package: desktop-file-validate ${entry#"$unpacked"}"
  desktop-file-validate "$entry"
done
for metainfo in "$unpacked"/usr/share/metainfo/*.metainfo.xml; do
  echo "check_package: appstreamcli validate --no-net ${metainfo#"$unpacked"}"
  appstreamcli validate --no-net "$metainfo"
done
echo "check_package: $deb passes"
