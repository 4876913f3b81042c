#!/usr/bin/env bash
# The Debian package, as a packager builds it and a user installs it: builds
# the programs for the prefix /usr (scripts/build-program.sh) and the package
# (cpack -G DEB) in build/package/, checks its fields and its files, and has
# Debian's own checks pass it: lintian without an error or a warning,
# hardening-check on both programs, appstreamcli on the metainfo,
# desktop-file-validate on the desktop entry and update-mime-database on the
# MIME type of the template files. Then it installs the package,
# converts a file with the installed console converter, and one with the
# installed window program under Xvfb, started as an ordinary user: the .rux
# appears in that user's documents folder (tests/ui/end_to_end_test.sh).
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
# A packager signs the package with their own name.
maintainer="Tabulon Forge packager <packager@example.org>"
fail() {
  echo "package test: FAIL: $*" >&2
  exit 1
}

scripts/build-program.sh "$build" -DCMAKE_INSTALL_PREFIX=/usr \
  -DTABULON_PACKAGE_MAINTAINER="$maintainer"
rm -f "$build"/tabulon-forge_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(echo "$build"/tabulon-forge_*_amd64.deb)
[[ -f $deb ]] || fail "cpack made no package"
echo "package test: $deb, $(stat -c %s "$deb") bytes"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == tabulon-forge ]] || fail "Package: $(field Package)"
[[ $(field Section) == utils ]] || fail "Section: $(field Section)"
[[ $(field Maintainer) == "$maintainer" ]] || fail "Maintainer: $(field Maintainer)"
[[ $(field Description) == *template* ]] || fail "Description: $(field Description)"
# The libraries come from dpkg-shlibdeps, the rest from the build.
depends=$(field Depends)
depends_names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins \
  qt6-translations-l10n fonts-wqy-microhei; do
  grep -qxF "$package" <<<"$depends_names" || fail "Depends lacks $package: $depends"
done
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/tabulon-forge ./usr/bin/tabulon-forge-convert \
  ./usr/share/applications/tabulon-forge.desktop \
  ./usr/share/icons/hicolor/scalable/apps/tabulon-forge.svg \
  ./usr/share/icons/hicolor/{16x16,24x24,32x32,64x64}/apps/tabulon-forge.png \
  ./usr/share/man/man1/tabulon-forge.1.gz ./usr/share/man/man1/tabulon-forge-convert.1.gz \
  ./usr/share/doc/tabulon-forge/copyright ./usr/share/doc/tabulon-forge/changelog.gz \
  ./usr/share/metainfo/org.example.tabulon_forge.metainfo.xml \
  ./usr/share/mime/packages/tabulon-forge.xml; do
  grep -qxF "$file" <<<"$contents" || fail "$file is not in the package"
done

# The changelog is signed by the maintainer, and the metainfo names no
# placeholder address as a homepage.
packaged() { dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/$1"; }
changelog=$(packaged doc/tabulon-forge/changelog.gz | gzip -dc)
grep -qF -- " -- $maintainer  " <<<"$changelog" || fail "the changelog is not signed by $maintainer"
metainfo=$(packaged metainfo/org.example.tabulon_forge.metainfo.xml)
! grep -q 'example\.org' <<<"$metainfo" || fail "the metainfo names a placeholder address"

# lintian: no error and no warning (informational tags may stay).
lintian --fail-on error,warning --tag-display-limit 0 "$deb" || fail "lintian on $deb"

# Every object of the package's build had Debian's hardening flags. (In the
# programs, hardening-check cannot see two of them: _FORTIFY_SOURCE leaves no
# trace in a program whose calls have no buffer of a size known to the
# compiler, and Debian 12's C start files carry no control-flow protection
# mark, so no program linked with them gets one.)
mapfile -t flag_files < <(find "$build" -name flags.make -path '*CMakeFiles*')
((${#flag_files[@]})) || fail "no compile flags in $build"
for flag in -fstack-protector-strong -D_FORTIFY_SOURCE=2 -Werror=format-security -fcf-protection; do
  unhardened=$(grep -L -e "CXX_FLAGS = .*$flag" "${flag_files[@]}" || true)
  [[ -z $unhardened ]] || fail "built without $flag: $unhardened"
done

# Checks the files of the package unpacked or installed under the root $1.
check_installed_files() {
  local root=$1
  for program in tabulon-forge tabulon-forge-convert; do
    hardening-check --nofortify --nocfprotection "$root/usr/bin/$program" ||
      fail "hardening-check $program"
  done
  local desktop=$root/usr/share/applications/tabulon-forge.desktop
  desktop-file-validate "$desktop" || fail "the desktop entry in the package"
  # "Open with" in a file manager: a file or a folder as the one argument.
  for line in 'Exec=tabulon-forge %f' \
    'MimeType=text/plain;inode/directory;application/x-tabulon-template;'; do
    grep -qxF "$line" "$desktop" || fail "the desktop entry lacks $line"
  done
  grep -q '^Keywords=..*;$' "$desktop" || fail "the desktop entry has no Keywords"
  # A .rux file is of the type that the desktop entry lists.
  local mime
  mime=$(mktemp -d)
  mkdir "$mime/packages"
  cp "$root/usr/share/mime/packages/tabulon-forge.xml" "$mime/packages/"
  update-mime-database "$mime" 2>"$mime/errors" ||
    fail "update-mime-database on the package's MIME type: $(<"$mime/errors")"
  grep -qxF 'application/x-tabulon-template:*.rux' "$mime/globs" ||
    fail "no *.rux in the MIME globs: $(<"$mime/globs")"
  rm -rf "$mime"
  appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.tabulon_forge.metainfo.xml" ||
    fail "the AppStream metainfo in the package"
}

# Converts a text file with the console converter at $1 into a fresh folder.
convert_on_console_with() {
  local work
  work=$(mktemp -d)
  printf '第一行\r\n第二行\r\n' >"$work/笔记.txt"
  mkdir "$work/out"
  local printed
  printed=$("$1" -o "$work/out" "$work/笔记.txt") || fail "$1 failed"
  [[ $printed == "$work/out/笔记.rux" && -s $work/out/笔记.rux ]] ||
    fail "$1 printed '$printed'"
  rm -rf "$work"
}

# Runs the end-to-end test on the program at $1 as an installed copy, as the
# user $2 (empty: the current one).
convert_with() {
  TABULON_E2E_INSTALLED=1 TABULON_E2E_USER=$2 xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
    tests/ui/end_to_end_test.sh "$1"
}

if [[ $(id -u) == 0 && ${TABULON_CI:-} == 1 ]]; then
  trap 'dpkg -r tabulon-forge >/dev/null || true' EXIT
  dpkg -i "$deb" >/dev/null || fail "dpkg -i $deb"
  check_installed_files ""
  convert_on_console_with /usr/bin/tabulon-forge-convert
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
  check_installed_files "$scratch"
  convert_on_console_with "$scratch/usr/bin/tabulon-forge-convert"
  if [[ $(id -u) == 0 ]]; then
    convert_with "$scratch/usr/bin/tabulon-forge" nobody
  else
    chmod a-w "$scratch/usr/bin"
    convert_with "$scratch/usr/bin/tabulon-forge" ""
  fi
fi
echo "package test: passed"
