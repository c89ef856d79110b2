#!/usr/bin/env bash
# A self-contained Wine under one scratch folder (its own prefix, HOME and TMPDIR) with a
# persistent server, for the Windows build's tests.
#   scripts/wine-env.sh start             makes the prefix when it is missing, starts the server
#   scripts/wine-env.sh stop              stops the server
#   scripts/wine-env.sh fresh             a new prefix in place of the one this script made there
#   scripts/wine-env.sh exec PROGRAM ...  runs a Windows program (the tests' emulator): no
#                                         input, line ends as on Linux, the program's exit code
#   scripts/wine-env.sh environment       prints the variables a Windows program runs with, each
#                                         NAME=VALUE and a NUL (tests/harness/wine.py takes them)
# Sourced, it gives the same as functions: wine_start, wine_stop, wine_run PROGRAM ARGS...
#
# NLETTER_WINE_ROOT (or WINE_ROOT) names the scratch folder; it defaults to build/wine beside
# the sources.

WINE_ROOT=${NLETTER_WINE_ROOT:-${WINE_ROOT:-$(CDPATH= cd -P -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)/build/wine}}
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64
# Made when the prefix is whole: what start finds done, and what fresh may remove.
READY=$WINE_ROOT/prefix/.nletter-ready-2

wine_environment() {
  export HOME=$WINE_ROOT/home TMPDIR=$WINE_ROOT/tmp WINEPREFIX=$WINE_ROOT/prefix
  export WINEARCH=win64 WINEDEBUG=-all WINELOADER=$WINE64
  export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
}

wine_stop() {
  (
    wine_environment
    timeout 20 "$WINESERVER" -k >/dev/null 2>&1
    timeout 20 "$WINESERVER" -w >/dev/null 2>&1
    # The server leaves its socket folder under TMPDIR; it is ours alone.
    rm -rf "$WINE_ROOT/tmp"/.wine-* 2>/dev/null
  ) || true
}

# Makes the prefix once and starts the server. Several tests may ask at the same moment (CTest
# runs them side by side): the first makes it, the others wait for it.
wine_start() {
  mkdir -p "$WINE_ROOT/home" "$WINE_ROOT/tmp"
  (
    wine_environment
    exec 9>"$WINE_ROOT/start.lock"
    flock 9
    # Wine's own processes outlive these commands: none may inherit the lock (9>&-), or it
    # would be held for as long as the server runs.
    if [ ! -f "$READY" ]; then
      timeout 300 "$WINE64" wineboot -i </dev/null >/dev/null 2>&1 9>&- || true
      timeout 120 "$WINESERVER" -w 9>&- || true
      # Without a window manager Wine draws no title bar unless it decorates windows itself, and
      # waits two seconds each time it hides a window the manager would handle (every box
      # answered) for an answer that never comes: its windows are its own, undecorated by a
      # manager. They look the same.
      timeout 60 "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f \
        </dev/null >/dev/null 2>&1 9>&- || true
      timeout 60 "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
        </dev/null >/dev/null 2>&1 9>&- || true
      timeout 60 "$WINESERVER" -w 9>&- || true
      touch "$READY"
    fi
    # Wine's own fonts (Debian's fonts-wine): Marlett draws the caption buttons, Tahoma the
    # boxes' text. This Wine does not load them from its data folder, but it does from the
    # prefix's Fonts folder.
    for font in /usr/share/wine/fonts/*.ttf; do
      [ -e "$font" ] && [ ! -e "$WINEPREFIX/drive_c/windows/Fonts/${font##*/}" ] &&
        cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
    done
    # A persistent server: a program then starts in a tenth of a second instead of one and a half.
    # It keeps no output of ours open, or whoever reads that output would wait for it.
    "$WINESERVER" -p </dev/null >/dev/null 2>&1 9>&-
    timeout 120 "$WINE64" wineboot </dev/null >/dev/null 2>&1 9>&- || true
  )
}

# Runs a Windows program under Wine with a time limit and no input.
wine_run() {
  local limit=${WINE_TIMEOUT:-600}
  (
    wine_environment
    timeout "$limit" "$WINE64" "$@" </dev/null
  )
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -uo pipefail
  case ${1:-} in
    start) wine_start ;;
    stop) wine_stop ;;
    fresh)
      # Only a folder this script made is removed (rm does not follow the prefix's links).
      if [ -e "$WINE_ROOT" ] && [ ! -f "$READY" ]; then
        echo "$WINE_ROOT is no Wine folder of this script's: left alone" >&2
        exit 1
      fi
      wine_stop
      rm -rf "$WINE_ROOT"
      wine_start
      ;;
    exec)
      shift
      [ -f "$READY" ] || wine_start >/dev/null 2>&1
      # What the program printed is kept aside too: a test program prints before anything else,
      # so one that failed having printed nothing at all never got to run (Wine, now and then,
      # ends a process as it starts, silently). It is run once more, and the run says so.
      said=$(mktemp "$WINE_ROOT/tmp/exec.XXXXXX") || exit 1
      trap 'rm -f "$said"' EXIT
      for try in 1 2; do
        # Wine's consoles end lines with CR LF; what reads the output (CTest, the test listing)
        # expects LF. The program's own exit code is kept.
        WINE_TIMEOUT=${WINE_TIMEOUT:-300} wine_run "$@" 2> >(tee -a "$said" >&2) | tee -a "$said" | tr -d '\r'
        status=${PIPESTATUS[0]}
        wait  # for the error output's copy
        [ "$status" -ne 0 ] && [ ! -s "$said" ] && [ "$try" -eq 1 ] || break
        echo "wine-env.sh: $1 ended with exit code $status before it printed anything; it runs once more" >&2
      done
      exit "$status"
      ;;
    environment)
      (
        wine_environment
        for name in HOME TMPDIR WINEPREFIX WINEARCH WINEDEBUG WINELOADER WINEDLLOVERRIDES; do
          printf '%s=%s\0' "$name" "${!name}"
        done
      )
      ;;
    *)
      echo "usage: $0 start | stop | fresh | exec PROGRAM [ARGUMENTS...] | environment" >&2
      exit 2
      ;;
  esac
fi
