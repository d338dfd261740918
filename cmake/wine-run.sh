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

ready=$WINEPREFIX/tmguess-prefix-ready
if [ ! -f "$ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$ready" ]; then
      timeout 300 wineboot -i </dev/null >/dev/null 2>&1 9>&-
      # The null display driver: a program can then make a console of its own
      # (AllocConsole) without any display, as the console tests do.
      timeout 60 wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1 9>&- &&
        timeout 60 wineserver -w 9>&- && touch "$ready"
    fi
  ) 9>"$WINEPREFIX.lock"
  if [ ! -f "$ready" ]; then
    echo "wine-run.sh: could not create the Wine prefix $WINEPREFIX" >&2
    exit 1
  fi
fi
[ "$1" = --init ] && exit 0

# The first program of a Wine session starts the session's background
# programs, which keep its standard output open; a reader of that output
# (ctest) would wait for them to end. So a session is started here, with its
# server and a first program on /dev/null. The server stays 10 s after its
# last program, so a series of runs shares one session.
(
  flock 9
  # (The lock's descriptor is not handed on: the server would hold the lock.)
  if timeout 30 wineserver -p10 </dev/null >/dev/null 2>&1 9>&-; then
    timeout 120 wine cmd /c exit </dev/null >/dev/null 2>&1 9>&-
  fi
) 9>"$WINEPREFIX.lock"

# Console output of a program run under Wine into a pipe ends its lines with
# CR LF; the readers here (ctest, GoogleTest discovery) expect LF alone.
if [ -t 1 ]; then
  exec timeout --foreground "${TMGUESS_WINE_TIMEOUT:-600}" wine "$@"
fi
# A run that fails without a byte of output, on either stream, never reached
# the program (Wine could not start it: seen under load, when a session's
# server was on its way out); it is made once more. A program that ran and
# failed says so (GoogleTest on its first line, the programs on stderr), so
# no failure of a test or a program is retried.
output=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT
for attempt in 1 2; do
  timeout "${TMGUESS_WINE_TIMEOUT:-600}" wine "$@" >"$output" 2>"$errors"
  status=$?
  [ "$status" -ne 0 ] && [ ! -s "$output" ] && [ ! -s "$errors" ] && [ "$attempt" -eq 1 ] || break
  echo "wine-run.sh: $1 ended with status $status before printing anything; starting it once more" >&2
done
cat "$errors" >&2
tr -d '\r' <"$output"
exit "$status"
