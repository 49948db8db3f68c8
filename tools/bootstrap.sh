#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# when any is missing. As root it installs them; otherwise it prints the one
# command to run.
set -euo pipefail

# What `make package` and the checks of the installed files need: CPack's
# dependency list (dpkg-shlibdeps, file) and the desktop's own checkers.
packaging_packages=(dpkg-dev file lintian desktop-file-utils appstream)

packages=(
  cmake ninja-build g++ g++-multilib make pkg-config
  qt6-base-dev libgl-dev
  libssl-dev openssl libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libwbxml2-utils python3 wrk tidy
  clang libclang-rt-14-dev
  fonts-liberation dbus chromium
  xvfb xdotool openbox trayer x11-utils imagemagick libxcb1-dev
  "${packaging_packages[@]}"
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Some packages this project needs are missing. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
