#!/bin/sh
# Builds the fuzz preset (clang, libFuzzer, address and undefined-behaviour sanitizers) and runs
# every fuzz target for SECONDS seconds, each on a seed corpus written by the tests' file writers.
# Every target runs; the script fails if any of them met a crash, leak, timeout, out-of-memory or
# sanitizer report, and keeps the reproducer (crash-*, leak-*, timeout-*, oom-*) in the target's
# artifact folder.
#
# usage: fuzz/run.sh SECONDS
# environment: VELMAR_FUZZ_BUILD (build folder, default build/fuzz), VELMAR_JOBS (default 4)
set -eu

seconds=${1:-}
case "$seconds" in
    '' | *[!0-9]*) echo "usage: fuzz/run.sh SECONDS" >&2; exit 2 ;;
esac

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${VELMAR_FUZZ_BUILD:-build/fuzz}
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "${VELMAR_JOBS:-4}"

targets=$(find "$build" -maxdepth 1 -type f -name '*_fuzz' -perm -u+x | sort)
if [ -z "$targets" ]; then
    echo "fuzz/run.sh: no fuzz targets were built" >&2
    exit 1
fi

# Seed corpora, written afresh by a target that knows every target's formats; a target without a
# seed folder starts from an empty corpus.
work="$build/fuzz-run"
rm -rf "$work/seeds"
mkdir -p "$work/seeds"
seeder=""
for target in $targets; do
    if grep -q -- '--write-seeds' "$target"; then seeder=$target; break; fi
done
if [ -n "$seeder" ]; then
    "$seeder" --write-seeds "$work/seeds"
fi

# Allocation stacks are not recorded while fuzzing: unwinding at every malloc and free is a large
# share of a run, and a report's own stack (where the fault is) is kept. A failure's reproducer is
# run again with the sanitizer's defaults below, so that its log holds the full report.
fuzz_asan_options=${ASAN_OPTIONS:-malloc_context_size=0}

status=0
for target in $targets; do
    name=$(basename "$target")
    corpus="$work/corpus/$name"
    artifacts="$work/artifacts/$name"
    mkdir -p "$corpus" "$artifacts" "$work/seeds/$name"
    echo "== $name: $seconds s"
    # -error_exitcode and -timeout_exitcode make every kind of failure a non-zero exit; leaks are
    # reported by LeakSanitizer at the end of each input (-detect_leaks=1).
    if ! ASAN_OPTIONS=$fuzz_asan_options "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
            -detect_leaks=1 -error_exitcode=77 -timeout_exitcode=78 -print_final_stats=1 \
            -artifact_prefix="$artifacts/" "$corpus" "$work/seeds/$name" \
            >"$work/$name.log" 2>&1; then
        for reproducer in "$artifacts"/crash-* "$artifacts"/leak-*; do
            [ -f "$reproducer" ] || continue
            echo "== rerun of $reproducer with the sanitizer's defaults" >>"$work/$name.log"
            "$target" -timeout=10 -detect_leaks=1 "$reproducer" >>"$work/$name.log" 2>&1 || true
        done
        echo "fuzz/run.sh: $name failed; see $work/$name.log and $artifacts/" >&2
        tail -n 40 "$work/$name.log" >&2
        status=1
        continue
    fi
    grep -E '^stat::number_of_executed_units|^Done' "$work/$name.log" || true
    # A report that did not end the run (for example a sanitizer warning in a recovered mode)
    # still counts as a failure.
    if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer)|runtime error:' "$work/$name.log"; then
        echo "fuzz/run.sh: $name reported a sanitizer error; see $work/$name.log" >&2
        status=1
    fi
done
exit $status
