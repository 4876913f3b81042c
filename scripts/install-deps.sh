#!/usr/bin/env bash
# Installs the Debian packages that are missing: `run` for building and
# starting the program, `test` for building and running every test, the
# benchmarks and the Debian package as well.
set -euo pipefail

packages=(cmake g++ make pkg-config libsimdjson-dev qt6-base-dev qt6-qpa-plugins
  qt6-translations-l10n fonts-wqy-microhei)
# The Windows program, cross-compiled and tested under wine, and Debian's own
# checks of the package (lintian, hardening-check from devscripts,
# appstreamcli); installed without the recommended packages, which would add
# some hundred MiB.
lean_packages=()
if [[ ${1:-run} == test ]]; then
  packages+=(libgtest-dev libexpat1-dev libbenchmark-dev clang libclang-rt-14-dev time
    xvfb xauth xdotool x11-utils x11-xserver-utils openbox
    desktop-file-utils shared-mime-info dpkg-dev file zlib1g-dev manpages-zh fortunes-zh
    libpython3.11-testsuite at-spi2-core python3-pyatspi dbus-daemon)
  # imagemagick: `import` grabs the wine screen (scripts/screenshot-windows.sh,
  # and the picture that a failing Windows end-to-end test leaves).
  lean_packages+=(g++-mingw-w64-x86-64-posix googletest wine wine64 fonts-wine locales zip
    imagemagick lintian devscripts appstream)
fi

missing_of() {
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
      echo "$package"
  done
}
mapfile -t missing < <(missing_of "${packages[@]}")
mapfile -t missing_windows < <(missing_of "${lean_packages[@]}")
if ((${#missing[@]} + ${#missing_windows[@]})); then
  sudo=
  [[ $(id -u) -eq 0 ]] || sudo=sudo
  $sudo apt-get update
  if ((${#missing[@]})); then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
  fi
  if ((${#missing_windows[@]})); then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends \
      "${missing_windows[@]}"
  fi
fi
