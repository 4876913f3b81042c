#!/usr/bin/env bash
# The Debian package, as a packager builds it and a user installs it: builds
# the program for the prefix /usr (scripts/build-program.sh) and the package
# (cpack -G DEB) in build/package/, checks its fields and its files, installs
# it and converts a file with the installed program under Xvfb, started as an
# ordinary user: the .rux appears in that user's documents folder
# (tests/ui/end_to_end_test.sh).
#
# With TABULON_CI=1 as root (CI, a machine of its own) the package is
# installed with dpkg -i, run by `nobody` and then by root, and removed at the
# end. Anywhere else the machine stays as it is: the package is unpacked with
# dpkg -x into a scratch root, where the program does not count as installed
# but cannot write into its folder either (root runs it as `nobody`, other
# users chmod the folder), so it writes into the documents folder as well.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build/package
fail() {
  echo "package test: FAIL: $*" >&2
  exit 1
}

scripts/build-program.sh "$build" -DCMAKE_INSTALL_PREFIX=/usr
rm -f "$build"/tabulon-forge_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(echo "$build"/tabulon-forge_*_amd64.deb)
[[ -f $deb ]] || fail "cpack made no package"
echo "package test: $deb, $(stat -c %s "$deb") bytes"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == tabulon-forge ]] || fail "Package: $(field Package)"
[[ $(field Section) == utils ]] || fail "Section: $(field Section)"
[[ $(field Maintainer) == *@* ]] || fail "Maintainer: $(field Maintainer)"
[[ $(field Description) == *template* ]] || fail "Description: $(field Description)"
# The libraries come from dpkg-shlibdeps, the rest from the build.
depends=$(field Depends)
depends_names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins \
  qt6-translations-l10n fonts-wqy-microhei; do
  grep -qxF "$package" <<<"$depends_names" || fail "Depends lacks $package: $depends"
done
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/tabulon-forge ./usr/share/applications/tabulon-forge.desktop \
  ./usr/share/icons/hicolor/scalable/apps/tabulon-forge.svg \
  ./usr/share/icons/hicolor/{16x16,24x24,32x32,64x64}/apps/tabulon-forge.png; do
  grep -qxF "$file" <<<"$contents" || fail "$file is not in the package"
done

# Runs the end-to-end test on the program at $1 as an installed copy, as the
# user $2 (empty: the current one).
convert_with() {
  TABULON_E2E_INSTALLED=1 TABULON_E2E_USER=$2 xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
    tests/ui/end_to_end_test.sh "$1"
}

if [[ $(id -u) == 0 && ${TABULON_CI:-} == 1 ]]; then
  trap 'dpkg -r tabulon-forge >/dev/null || true' EXIT
  dpkg -i "$deb" >/dev/null || fail "dpkg -i $deb"
  desktop-file-validate /usr/share/applications/tabulon-forge.desktop ||
    fail "the installed desktop entry"
  convert_with /usr/bin/tabulon-forge nobody
  # Root may write into /usr/bin, but an installed copy never does.
  convert_with /usr/bin/tabulon-forge ""
  dpkg -r tabulon-forge >/dev/null || fail "dpkg -r tabulon-forge"
  trap - EXIT
else
  echo "package test: unpacking into a scratch root (dpkg -x) instead of installing it," \
    "which needs root and TABULON_CI=1 (a machine of its own)"
  scratch=$(mktemp -d)
  trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
  chmod 755 "$scratch"
  dpkg -x "$deb" "$scratch"
  desktop-file-validate "$scratch/usr/share/applications/tabulon-forge.desktop" ||
    fail "the desktop entry in the package"
  if [[ $(id -u) == 0 ]]; then
    convert_with "$scratch/usr/bin/tabulon-forge" nobody
  else
    chmod a-w "$scratch/usr/bin"
    convert_with "$scratch/usr/bin/tabulon-forge" ""
  fi
fi
echo "package test: passed"
