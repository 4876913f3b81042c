#!/usr/bin/env bash
# Makes a fresh wine prefix for the Windows program in the folder $1, set up
# like a Chinese Windows: locale zh_CN.UTF-8 (built into $1/locale when the
# system lacks it), wine's own fonts where wine finds them, the CJK font
# linked behind the dialog fonts (else Chinese shows as boxes), and frames
# drawn by wine itself (Xvfb has no window manager). Prints the environment
# to use it, for eval:
#   eval "$(scripts/wine-prefix.sh /tmp/x)"
set -euo pipefail

root=$(realpath -m "$1")
mkdir -p "$root"
locale_dir=$root/locale
if [[ ! -e $locale_dir/zh_CN.UTF-8 ]]; then
  mkdir -p "$locale_dir"
  localedef -i zh_CN -f UTF-8 "$locale_dir/zh_CN.UTF-8" >/dev/null 2>&1 || true
fi
lang=zh_CN.UTF-8
[[ -e $locale_dir/zh_CN.UTF-8 ]] || lang=C.UTF-8

environment=(WINEPREFIX="$root/prefix" WINEARCH=win64 WINEDEBUG=-all
  "WINEDLLOVERRIDES=mscoree,mshtml=" LOCPATH="$locale_dir" LANG="$lang" LC_ALL="$lang")
export "${environment[@]}" 2>/dev/null  # bash itself may not find the new locale

# A server still running for this prefix (made persistent by an earlier test
# run) would make every "wineserver -w" below wait forever.
wineserver -k 2>/dev/null || true
if [[ ! -e $WINEPREFIX/system.reg ]]; then
  wineboot -i </dev/null >/dev/null 2>&1
  wineserver -w
fi
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"

# The settings as a .reg file in UTF-16 (in an ANSI one, regedit reads even
# hex string data in the ANSI code page). REG_MULTI_SZ is hex(7): UTF-16LE
# code units, each string ended by a zero unit and the list by another.
link=$({ printf 'wqy-microhei.ttc,WenQuanYi Micro Hei'; printf '\0\0'; } | iconv -f UTF-8 -t UTF-16LE |
  od -An -v -tx1 | tr -s ' \n' ',,' | sed 's/^,//; s/,$//')
{
  echo 'Windows Registry Editor Version 5.00'
  echo
  echo '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]'
  for font in Tahoma "Tahoma Bold" "Microsoft Sans Serif" "MS Shell Dlg" "MS Shell Dlg 2"; do
    echo "\"$font\"=hex(7):$link"
  done
  echo
  echo '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]'
  for font in SimSun NSimSun "Microsoft YaHei" "Microsoft YaHei UI" 宋体 微软雅黑; do
    echo "\"$font\"=\"WenQuanYi Micro Hei\""
  done
  echo
  echo '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]'
  echo '"Decorated"="N"'
} | { printf '\xFF\xFE'; sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16LE; } >"$root/setup.reg"
wine regedit /S "$(winepath -w "$root/setup.reg" 2>/dev/null)" </dev/null >/dev/null 2>&1
wineserver -w

printf 'export'
printf ' %q' "${environment[@]}"
printf '\n'
