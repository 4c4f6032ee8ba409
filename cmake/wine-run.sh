#!/bin/sh
# Runs a Windows program under Wine: wine-run.sh PREFIX PROGRAM [ARGUMENTS...].
# The prefix is made on first use; tests that start at once wait for that under a lock
# instead of racing to create it. Wine's own chatter is off; the program's output is not.
set -e
prefix=$1
shift
export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
# No .NET or HTML engines: their installers would be offered on every new prefix. No WinTab
# of Wine's own: Quivra's tests bring their own tablet service, or none.
export WINEDLLOVERRIDES="mscoree,mshtml=;wintab32=n${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"

if command -v wine >/dev/null 2>&1; then
  wine=wine
elif [ -x /usr/lib/wine/wine64 ]; then
  wine=/usr/lib/wine/wine64
else
  echo "wine-run.sh: Wine is not installed (apt-get install wine wine64)" >&2
  exit 127
fi

if [ ! -f "$prefix/.ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/.ready" ]; then
      "$wine" wineboot --init >/dev/null 2>&1 || true
      # Windows without a display: Wine's null graphics driver keeps real windows in
      # memory, so window tests need no X server.
      "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
      wineserver -w 2>/dev/null || true
      touch "$prefix/.ready"
    fi
  ) 9>"$prefix.lock"
fi

exec "$wine" "$@"
