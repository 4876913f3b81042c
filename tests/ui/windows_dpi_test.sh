#!/usr/bin/env bash
# Runs the Win32 backend's DPI tests (win32_toolkit_test, given as $1) with the
# screen at 144 DPI, where Windows users set 150 %, and sets the prefix back
# to 96 DPI afterwards. Each wine program reads the DPI when it starts; CTest
# runs this test alone, so that no other test starts meanwhile.
set -euo pipefail
test_program=$1
desktop='HKCU\Control Panel\Desktop'
trap 'wine reg delete "$desktop" /v LogPixels /f </dev/null >/dev/null 2>&1 || true' EXIT
wine reg add "$desktop" /v LogPixels /t REG_DWORD /d 144 /f </dev/null >/dev/null 2>&1
TABULON_SCREEN_DPI=144 WINEDEBUG=-all wine "$test_program" \
  --gtest_filter=Win32ToolkitTest.TheWindowScalesByTheScreensDpi:Win32ToolkitTest.EveryHelpPageFitsTheHelpLabelWhole \
  </dev/null
