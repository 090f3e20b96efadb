#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, address and undefined-behaviour sanitizers) and runs
# every fuzz target for SECONDS seconds, each on a seed corpus written by the tests' file writers.
# The targets run at the same time, one a core (so SECONDS is about the whole run's time when there
# are as many cores as targets), each for the same SECONDS. Every target runs; the script fails if
# any of them met a crash, leak, timeout, out-of-memory or sanitizer report, and keeps the
# reproducer (crash-*, leak-*, timeout-*, oom-*) in the target's artifact folder. Its last line
# counts the targets and the inputs they ran.
#
# usage: fuzz/run.sh SECONDS
# environment: VELMAR_FUZZ_BUILD (build folder, default build/fuzz), VELMAR_JOBS (build jobs,
#              default 4), VELMAR_FUZZ_PARALLEL (targets at once, default one a core)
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

# One target's run, its output in its log and its verdict in NAME.status (0 passed, 1 failed).
run_target() {
    target=$1
    name=$(basename "$target")
    corpus="$work/corpus/$name"
    artifacts="$work/artifacts/$name"
    mkdir -p "$corpus" "$artifacts" "$work/seeds/$name"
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
        echo 1 >"$work/$name.status"
        return
    fi
    # A report that did not end the run (for example a sanitizer warning in a recovered mode)
    # still counts as a failure.
    if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer)|runtime error:' "$work/$name.log"; then
        echo 2 >"$work/$name.status"
    else
        echo 0 >"$work/$name.status"
    fi
}

parallel=${VELMAR_FUZZ_PARALLEL:-$(nproc)}
count=$(echo "$targets" | wc -l)
echo "fuzz/run.sh: $count targets, $seconds s each, $([ "$parallel" -lt "$count" ] && echo "$parallel" || echo "$count") at a time"
running=0
for target in $targets; do
    rm -f "$work/$(basename "$target").status"
    if [ "$running" -ge "$parallel" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    run_target "$target" &
    running=$((running + 1))
done
wait

# The verdicts, in the targets' order.
status=0
passed=0
runs=0
for target in $targets; do
    name=$(basename "$target")
    verdict=$(cat "$work/$name.status" 2>/dev/null || echo 1)
    executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log" | tail -1)
    case "$verdict" in
        0)
            echo "== $name: ${executed:-0} inputs in $seconds s"
            passed=$((passed + 1))
            runs=$((runs + ${executed:-0}))
            ;;
        2)
            echo "fuzz/run.sh: $name reported a sanitizer error; see $work/$name.log" >&2
            status=1
            ;;
        *)
            echo "fuzz/run.sh: $name failed; see $work/$name.log and $work/artifacts/$name/" >&2
            tail -n 40 "$work/$name.log" >&2
            status=1
            ;;
    esac
done
echo "fuzz/run.sh: $count targets run, $passed passed, $((count - passed)) failed, $runs inputs"
exit $status
