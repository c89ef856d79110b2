# Sourced by the scripts that run Windows programs: a self-contained Wine under one scratch
# folder (its own prefix, HOME and TMPDIR), a persistent server while the caller runs, and
# clean-up in a trap. Call wine_start once, then wine_run PROGRAM ARGS...
#
# WINE_ROOT may name the scratch folder; it defaults to build/wine beside the sources.

WINE_ROOT=${WINE_ROOT:-$(CDPATH= cd -- "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/wine}
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64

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

wine_start() {
  mkdir -p "$WINE_ROOT/home" "$WINE_ROOT/tmp"
  (
    wine_environment
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      timeout 300 "$WINE64" wineboot -i </dev/null >/dev/null 2>&1 || true
      timeout 120 "$WINESERVER" -w || true
    fi
    # Without a window manager Wine draws no title bar unless it decorates windows itself.
    timeout 60 "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f \
      </dev/null >/dev/null 2>&1 || true
    timeout 60 "$WINESERVER" -w || true
    "$WINESERVER" -p
    timeout 120 "$WINE64" wineboot </dev/null >/dev/null 2>&1 || true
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
