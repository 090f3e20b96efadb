#!/usr/bin/env bash
# Runs each session of tools/velmar-standin/sessions.txt (or of the file given) twice: with velmar-sim (the plug-in on the
# simulated game, linux build) and with velmar-standin.exe (the shipped Velmar.asi in a real process
# under wine, win32 build). The trace lines the game can see (log, bullet, game-fire, ammo, image,
# leak) must be identical, and the snapshots must match within the tolerance of the device
# comparison (tests/tools/preview_tool_test.cpp). Needs both builds (scripts/test.sh runs it after
# the wine runner); the velmar-sim sessions run in parallel, the wine ones one after another.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
linux=$root/build/linux
win32=$root/build/win32
for tool in "$linux/velmar-sim" "$linux/velmar-tests" "$win32/velmar-standin.exe" "$win32/Velmar.asi"; do
    [ -f "$tool" ] || { echo "standin-compare.sh: $tool is missing (build both presets first)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
visible='^[0-9]+ T (log|bullet|gun-flash-reset|game-fire|ammo|image|leak|foreign-call)( |$)'

# The sessions: one a line, a script and the options both tools take.
sessions=()
while IFS= read -r line; do
    line=${line%%#*}
    [ -n "${line// }" ] && sessions+=("$line")
done < "${1:-tools/velmar-standin/sessions.txt}"

# velmar-sim, in parallel.
jobs=$(nproc)
for i in "${!sessions[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    (
        read -r -a words <<< "${sessions[$i]}"
        mkdir -p "$work/$i"
        status=0
        "$linux/velmar-sim" "${words[@]}" --frames "$work/$i/sim-frames" > "$work/$i/sim.txt" 2> "$work/$i/sim.err" || status=$?
        echo "$status" > "$work/$i/sim.status"
    ) &
done

# The stand-in, in one wine session with the wine runner's prefix, a virtual display and wine's
# one waveOut device on a null ALSA output (the simulated game has a working sound device too).
. scripts/wine-env.sh "$win32"
{
    echo 'cd "$1"'
    for i in "${!sessions[@]}"; do
        mkdir -p "$work/$i"
        printf 'VELMAR_STANDIN_REGIONS=%s timeout 600 wine "%s" %s --frames "Z:%s" > "%s" 2> "%s"; echo $? > "%s"\n' \
            "$([ "$i" = 0 ] && echo 1)" "$win32/velmar-standin.exe" "${sessions[$i]}" "$work/$i/wine-frames" "$work/$i/wine.txt" \
            "$work/$i/wine.err" "$work/$i/wine.status"
    done
    # What the stand-in cannot do for real is refused before anything runs, never faked.
    printf 'timeout 120 wine "%s" "Z:%s" > /dev/null 2> "%s"; echo $? > "%s"\n' \
        "$win32/velmar-standin.exe" "$work/refused.txt" "$work/refused-command.err" "$work/refused-command.status"
    echo 'wineserver -k'
} > "$work/wine-sessions.sh"
printf 'at 0 d3d-fail Clear 1\nend 10\n' > "$work/refused.txt"
# Wine resolves the relative script and option paths against the current folder, as velmar-sim does.
(cd "$root" && xvfb-run -a -s "-screen 0 1024x768x24" sh "$work/wine-sessions.sh" "$root") || true
wait

failed=0
mkdir -p "$work/frames/sim" "$work/frames/wine"
for i in "${!sessions[@]}"; do
    name="${sessions[$i]}"
    if [ "$(cat "$work/$i/sim.status")" != 0 ] || [ "$(cat "$work/$i/wine.status" 2>/dev/null)" != 0 ]; then
        echo "FAILED: $name (velmar-sim status $(cat "$work/$i/sim.status"), stand-in status $(cat "$work/$i/wine.status" 2>/dev/null))"
        sed 's/^/  velmar-sim: /' "$work/$i/sim.err"
        grep -v '^region ' "$work/$i/wine.err" | sed 's/^/  stand-in: /' || true
        failed=1
        continue
    fi
    grep -E "$visible" "$work/$i/sim.txt" > "$work/$i/sim.visible" || true
    grep -E "$visible" "$work/$i/wine.txt" > "$work/$i/wine.visible" || true
    if ! diff -u --label velmar-sim --label velmar-standin "$work/$i/sim.visible" "$work/$i/wine.visible" > "$work/$i/diff"; then
        echo "FAILED: $name: the game-visible traces differ"
        head -40 "$work/$i/diff"
        failed=1
        continue
    fi
    echo "same: $name ($(wc -l < "$work/$i/sim.visible") lines)"
    # Every snapshot in one folder per tool, named after its session.
    for frame in "$work/$i"/sim-frames/*.png; do
        [ -f "$frame" ] || continue
        base=$(basename "$frame")
        cp "$frame" "$work/frames/sim/$i-$base"
        [ -f "$work/$i/wine-frames/$base" ] && cp "$work/$i/wine-frames/$base" "$work/frames/wine/$i-$base"
    done
done

# The first session also listed the stand-in's regions: the game's ranges are its own image.
regions="$work/regions.txt"
tr -d '\r' < "$work/0/wine.err" > "$regions"
for expected in 'region 00401000 size 00456000 allocation 00400000 type 1000000 state 1000 protect 20' \
                'region 00857000 size 00049000 allocation 00400000 type 1000000 state 1000 protect 2'; do
    grep -qxF "$expected" "$regions" || { echo "FAILED: the stand-in's layout lacks: $expected"; failed=1; }
done
grep -qE '^region 008A0000 size 00318000 allocation 00400000 type 1000000 state 1000 protect (4|8)$' "$regions" ||
    { echo "FAILED: the stand-in's globals are not writable memory of its image"; failed=1; }

for refused in refused-command; do
    if [ "$(cat "$work/$refused.status" 2>/dev/null)" != 2 ] || ! grep -q 'the stand-in cannot' "$work/$refused.err"; then
        echo "FAILED: the stand-in did not refuse what it cannot do ($refused)"
        failed=1
    fi
done

VELMAR_STANDIN_SIM_FRAMES="$work/frames/sim" VELMAR_STANDIN_WINE_FRAMES="$work/frames/wine" \
    "$linux/velmar-tests" --gtest_filter='StandinComparison.*' --gtest_brief=1 || failed=1
exit $failed
