#!/usr/bin/env bash
# Installs the Debian packages that are missing: `run` for building and
# starting the program, `test` for building and running every test, the
# benchmarks and the Debian package as well.
set -euo pipefail

packages=(cmake g++ make pkg-config libsimdjson-dev qt6-base-dev qt6-qpa-plugins
  qt6-translations-l10n fonts-wqy-microhei)
if [[ ${1:-run} == test ]]; then
  packages+=(libgtest-dev libexpat1-dev libbenchmark-dev clang libclang-rt-14-dev time
    xvfb xauth xdotool x11-utils x11-xserver-utils openbox
    desktop-file-utils dpkg-dev file)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=
  [[ $(id -u) -eq 0 ]] || sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi
