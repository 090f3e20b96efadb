#!/usr/bin/env bash
# Times the skinning and mixing kernels of the win32 build under 32-bit wine (velmar-bench-kernels,
# the medians of several runs against the scalar baselines). By hand, not in CI: the figures depend
# on the machine and on what else runs on it. Uses the wine prefix of scripts/wine-tests.sh.
set -euo pipefail

build_dir=$(cd "${1:-build/win32}" && pwd)
program="$build_dir/velmar-bench-kernels.exe"
[ -f "$program" ] || { echo "wine-bench.sh: $program is missing (build the win32 preset first)" >&2; exit 1; }

. "$(dirname "$0")/wine-env.sh" "$build_dir"

cd "$build_dir"
status=0
wine "$program" || status=$?
wineserver -k || true
exit $status
