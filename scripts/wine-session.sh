# Sourced by the scripts that run the Windows program under wine: a display of
# their own (Xvfb, no window manager) and a fresh wine prefix set up like a
# Chinese Windows (scripts/wine-prefix.sh), both in the temporary folder
# $wine_scratch. wine_session_end ends both and removes the folder; call it
# from the script's EXIT trap.
#   source scripts/wine-session.sh
#   trap wine_session_end EXIT
#   wine_session_start 1024x768x24

wine_scratch=$(mktemp -d)
wine_display_pid=

wine_session_end() {
  WINEPREFIX=$wine_scratch/prefix wineserver -k 2>/dev/null || true
  if [[ -n $wine_display_pid ]]; then kill "$wine_display_pid" 2>/dev/null || true; fi
  rm -rf "$wine_scratch"
}

# Starts Xvfb with the screen $1 (WIDTHxHEIGHTxDEPTH) on a free display, which
# Xvfb writes to fd 3, and makes the prefix; exports DISPLAY and the prefix's
# environment.
wine_session_start() {
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$wine_scratch/display" \
    </dev/null >/dev/null 2>&1 &
  wine_display_pid=$!
  for ((i = 0; i < 100; i++)); do
    [[ -s $wine_scratch/display ]] && break
    sleep 0.1
  done
  export DISPLAY=:$(head -n 1 "$wine_scratch/display")
  # bash warns of the locale that it cannot load itself
  { eval "$(scripts/wine-prefix.sh "$wine_scratch")"; } 2>/dev/null
}
