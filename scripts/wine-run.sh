#!/bin/sh
# Runs a Windows program under wine, quietly, in the prefix that WINEPREFIX
# names (scripts/wine-prefix.sh makes one); passes its exit status on. CTest
# starts the cross-compiled tests through this script.
WINEDEBUG=${WINEDEBUG:--all} exec wine "$@"
