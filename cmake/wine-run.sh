#!/usr/bin/env bash
# Runs a Windows executable of the cross-build under Wine.
# Usage: wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
#        wine-run.sh PREFIX --init        (only create the prefix)
# PREFIX is the Wine prefix to use; it is created on first use (some seconds).
# Every Wine call is bounded: the program gets TMGUESS_WINE_TIMEOUT seconds
# (default 600).
set -uo pipefail
if [ $# -lt 2 ]; then
  echo "usage: wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...] | PREFIX --init" >&2
  exit 2
fi
WINEPREFIX=$(realpath -m "$1")
export WINEPREFIX
shift
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: neither is needed, and offering them would stall a headless start.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEARCH=win64

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      timeout 300 wineboot -i </dev/null >/dev/null 2>&1
      timeout 60 wineserver -w
    fi
  ) 9>"$WINEPREFIX.lock"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine-run.sh: could not create the Wine prefix $WINEPREFIX" >&2
    exit 1
  fi
fi
[ "$1" = --init ] && exit 0

# Start the prefix's server here, detached from our output: a server that wine
# starts itself inherits the program's stdout and holds the reader (ctest)
# until the server ends. It stays 10 s after its last program, so a series of
# test runs shares it. When one runs already, this start is a no-op.
wineserver -p10 </dev/null >/dev/null 2>&1 || true

# Console output of a program run under Wine into a pipe ends its lines with
# CR LF; the readers here (ctest, GoogleTest discovery) expect LF alone.
if [ -t 1 ]; then
  exec timeout --foreground "${TMGUESS_WINE_TIMEOUT:-600}" wine "$@"
fi
timeout "${TMGUESS_WINE_TIMEOUT:-600}" wine "$@" | tr -d '\r'
