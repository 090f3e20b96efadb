#!/usr/bin/env bash
# Times the skinning and mixing kernels of the win32 build under 32-bit wine (velmar-bench-kernels,
# the medians of several runs against the scalar baselines). By hand, not in CI: the figures depend
# on the machine and on what else runs on it. Uses the wine prefix of scripts/wine-tests.sh.
set -euo pipefail

build_dir=$(cd "${1:-build/win32}" && pwd)
program="$build_dir/velmar-bench-kernels.exe"
[ -f "$program" ] || { echo "wine-bench.sh: $program is missing (build the win32 preset first)" >&2; exit 1; }

wine_home="$build_dir/wine-home"
mkdir -p "$wine_home/tmp" "$wine_home/cache"
export WINEPREFIX="$wine_home/prefix"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export HOME="$wine_home"
export TMPDIR="$wine_home/tmp"
export XDG_CACHE_HOME="$wine_home/cache"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine-bench.sh: creating the wine prefix"
    xvfb-run -a -s "-screen 0 1024x768x24" sh -c 'wineboot -i >/dev/null 2>&1; wineserver -w'
fi

cd "$build_dir"
status=0
wine "$program" || status=$?
wineserver -k || true
exit $status
