#!/usr/bin/env bash
# Installs the Debian packages that are missing: with "run", those that
# building and running Corvane need (make run, make build); with "package",
# those and what building and checking the Debian package needs; with
# "test" (the default), all of these and what only the tests, benchmarks and
# fuzzing need (make test). As root it installs them; otherwise it prints the command
# that does, for sudo where there is one, else for root.
set -euo pipefail

profile="${1:-test}"

# What `make package` and the checks of the installed files need: CPack's
# dependency list (dpkg-shlibdeps, file) and the desktop's own checkers.
packaging_packages=(dpkg-dev file lintian desktop-file-utils appstream)

# Building and running the program.
run_packages=(
  cmake ninja-build g++ make pkg-config
  qt6-base-dev libgl-dev
  libssl-dev openssl libcurl4-openssl-dev libqrencode-dev
  fonts-liberation dbus
)

# The tests, the benchmarks and the fuzz targets: GoogleTest and Google
# Benchmark, a 32-bit compiler for the layout checks, a WML compiler, a load
# generator, HTML Tidy, clang with libFuzzer, a browser, a desktop
# without a screen, and a QR code reader that checks the code on it.
test_packages=(
  g++-multilib
  libgtest-dev libgmock-dev libbenchmark-dev
  libwbxml2-utils python3 wrk tidy
  clang libclang-rt-14-dev
  chromium
  xvfb xdotool openbox trayer x11-utils imagemagick libxcb1-dev zbar-tools
  "${packaging_packages[@]}"
)

case "$profile" in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${packaging_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: $0 [run|package|test]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Some Debian packages this needs are missing. Install them with:" >&2
  if command -v sudo >/dev/null 2>&1; then
    echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  else
    echo "  su -c 'apt-get install -y --no-install-recommends ${missing[*]}'" >&2
  fi
  exit 1
fi

echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
