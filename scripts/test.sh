#!/usr/bin/env bash
# Checks the layering of src/ and its picture, then builds everything and runs every test: the
# linux unit and scenario tests, the same tests under address and undefined-behaviour sanitizers,
# the win32 runner under wine against the real Windows API, velmar-preview's frames on wine's
# device against the software device's, the stand-in game's traces and snapshots under wine
# against velmar-sim's, velmar-pack's packs against the direct sample pack and its Windows
# build's, the release zips and their reproducibility, and each fuzz target for a bounded time
# (FUZZ_SECONDS, default 60), all targets at once, one a core. Each phase prints a line when it
# starts and one when it ends, with its counts; its whole output is also kept in build/test-logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-60}

# ---------------------------------------------------------------------------------------------
# Phases: "== NAME: started", then the phase's own output, then "== NAME: passed in S s: COUNTS"
# or "== NAME: FAILED in S s" (and the script stops).
logs=build/test-logs
mkdir -p "$logs"
phase_start() {
    phase=$1
    phase_log="$logs/$2.log"
    phase_began=$SECONDS
    : > "$phase_log"
    echo "== $phase: started"
}
# Runs a command of the phase, its output shown and kept in the phase's log.
phase_run() {
    if ! "$@" 2>&1 | tee -a "$phase_log"; then
        echo "== $phase: FAILED in $((SECONDS - phase_began)) s (output in $phase_log)"
        exit 1
    fi
}
phase_end() { echo "== $phase: passed in $((SECONDS - phase_began)) s: $*"; }
# The tests a GoogleTest runner ran and passed, summed over every run in the phase's log.
gtest_counts() {
    tr -d '\r' < "$phase_log" | awk '
        /^\[==========\] [0-9]+ tests? from .* ran\./ { ran += $2 }
        /^\[  PASSED  \] [0-9]+ tests?\./ { passed += $4 }
        /^\[  SKIPPED \] [0-9]+ tests?(\.|, listed below:)/ { skipped += $4 }
        END { printf "%d tests run, %d passed, %d skipped\n", ran, passed, skipped }'
}
# The same from ctest's summary ("100% tests passed, 0 tests failed out of N"; skipped ones are
# listed as "(Skipped)").
ctest_counts() {
    local run failed skipped
    run=$(sed -n 's/^.*tests passed, [0-9]* tests\{0,1\} failed out of \([0-9]*\)$/\1/p' "$phase_log" | tail -1)
    failed=$(sed -n 's/^.*tests passed, \([0-9]*\) tests\{0,1\} failed out of [0-9]*$/\1/p' "$phase_log" | tail -1)
    skipped=$(grep -c '(Skipped)$' "$phase_log" || true)
    echo "${run:-0} tests run, $((${run:-0} - ${failed:-0} - skipped)) passed, $skipped skipped"
}
# ---------------------------------------------------------------------------------------------

phase_start "layering of src/ and its picture" layering
phase_run scripts/check-layers.sh
phase_run scripts/architecture-picture.sh --check
phase_end "layers and picture agree"

phase_start "linux build and tests" linux
cmake --preset linux >/dev/null
phase_run cmake --build --preset linux -j "$jobs"
phase_run ctest --test-dir build/linux --output-on-failure -j "$jobs"
phase_end "$(ctest_counts)"

phase_start "linux tests under sanitizers" sanitize
cmake --preset sanitize >/dev/null
phase_run cmake --build --preset sanitize -j "$jobs"
# Through ctest, one test a process and a process a core: a single sanitized runner takes minutes.
phase_run env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
phase_end "$(ctest_counts)"

phase_start "win32 build and the wine runner" win32
cmake --preset win32 >/dev/null
phase_run cmake --build --preset win32 -j "$jobs"
file build/win32/Velmar.asi | grep -q 'PE32 executable (DLL).*Intel 80386' ||
    { echo "Velmar.asi is not a PE32 i386 DLL" >&2; exit 1; }
phase_run scripts/wine-tests.sh build/win32
phase_end "$(gtest_counts)"

phase_start "velmar-preview on wine's device against the software device" preview
phase_run scripts/preview-compare.sh
phase_end "$(gtest_counts)"

phase_start "velmar-pack: the sample pack from its sources, and velmar-pack.exe under wine, against the direct pack" pack
phase_run scripts/pack-compare.sh
phase_end "$(grep -c '^  [a-z0-9]*: [0-9]* samples' "$phase_log") sounds against sox, built and Windows packs identical"

phase_start "the shipped Velmar.asi in the stand-in game under wine against velmar-sim" standin
phase_run scripts/standin-compare.sh
phase_end "$(grep -c '^same: ' "$phase_log") sessions compared, $(gtest_counts)"

phase_start "the playground under wine, driven through its window" playground
phase_run scripts/playground-check.sh
phase_end "activation, replay, reload and command line checked"

# The release zips of the builds just tested, in the build tree; then the same release built a
# second time from a copy of the sources elsewhere, byte for byte.
phase_start "release zips" release
rm -rf build/release
phase_run scripts/release.sh build/release build/linux build/win32
phase_run scripts/release-check.sh build/release build/linux build/win32
phase_end "$(sed -n 's/^release zips of .*: //p' "$phase_log" | tail -1)"

phase_start "reproducible release" reproducible
phase_run scripts/reproducible-check.sh "$jobs"
phase_end "$(sed -n 's/^reproducible: //p' "$phase_log" | tail -1)"

if [ "$fuzz_seconds" -gt 0 ] && [ -x fuzz/run.sh ]; then
    phase_start "fuzzing, $fuzz_seconds s per target" fuzz
    phase_run env VELMAR_JOBS="$jobs" fuzz/run.sh "$fuzz_seconds"
    phase_end "$(sed -n 's/^fuzz\/run.sh: //p' "$phase_log" | tail -1)"
fi
echo "== all tests passed"
