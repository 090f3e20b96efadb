#!/usr/bin/env bash
# Builds everything and runs every test: the linux unit and scenario tests, the same tests under
# address and undefined-behaviour sanitizers, the win32 runner under wine against the real Windows
# API, velmar-preview's frames on wine's device against the software device's, the stand-in game's
# traces and snapshots under wine against velmar-sim's, and each fuzz target
# for a bounded time (FUZZ_SECONDS, default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-60}

echo "== linux build and tests"
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs"
ctest --test-dir build/linux --output-on-failure -j "$jobs"

echo "== linux tests under sanitizers"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 build/sanitize/velmar-tests --gtest_brief=1

echo "== win32 build and the wine runner"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
file build/win32/Velmar.asi | grep -q 'PE32 executable (DLL).*Intel 80386' ||
    { echo "Velmar.asi is not a PE32 i386 DLL" >&2; exit 1; }
scripts/wine-tests.sh build/win32
echo "== velmar-preview on wine's device against the software device"
scripts/preview-compare.sh
echo "== the shipped Velmar.asi in the stand-in game under wine against velmar-sim"
scripts/standin-compare.sh
echo "== the playground under wine, driven through its window"
scripts/playground-check.sh

if [ "$fuzz_seconds" -gt 0 ] && [ -x fuzz/run.sh ]; then
    echo "== fuzzing, $fuzz_seconds s per target"
    fuzz/run.sh "$fuzz_seconds"
fi
echo "== all tests passed"
