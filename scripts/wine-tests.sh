#!/usr/bin/env bash
# Runs the win32 test runner under 32-bit wine with a virtual display, in a private prefix inside
# the build tree, so that the real Windows functions check what the simulation assumes.
set -euo pipefail

build_dir=$(cd "${1:-build/win32}" && pwd)
runner="$build_dir/velmar-win32-tests.exe"
[ -f "$runner" ] || { echo "wine-tests.sh: $runner is missing (build the win32 preset first)" >&2; exit 1; }

. "$(dirname "$0")/wine-env.sh" "$build_dir"

# The software device's pictures of the comparison scenes, left by the linux tests (scripts/test.sh
# runs those first), for the device comparison to check wine's device against. Wine sees the
# Unix file system as drive Z:.
linux_build=${VELMAR_LINUX_BUILD:-$build_dir/../linux}
if [ -d "$linux_build" ]; then
    export VELMAR_DEVICE_SCENES="Z:$(cd "$linux_build" && pwd)/device-scenes.txt"
fi

cd "$build_dir"
shift || true
status=0
xvfb-run -a -s "-screen 0 1024x768x24" sh -c 'wine "$0" "$@"; rc=$?; wineserver -k; exit $rc' \
    "$runner" "$@" || status=$?

# The sound tests once more on a machine without any sound device: with an empty ALSA
# configuration wine has no waveOut device, and VELMAR_NO_SOUND_DEVICE=1 tells the tests so.
: > "$wine_home/no-sound.conf"
ALSA_CONFIG_PATH="$wine_home/no-sound.conf" VELMAR_NO_SOUND_DEVICE=1 \
    xvfb-run -a -s "-screen 0 1024x768x24" sh -c 'wine "$0" "$@"; rc=$?; wineserver -k; exit $rc' \
    "$runner" --gtest_filter='AudioOutput*' || status=$?
exit $status
