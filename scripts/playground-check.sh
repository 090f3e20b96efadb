#!/usr/bin/env bash
# The playground under wine on a virtual display, driven as a player drives it: keys and mouse
# buttons through its window's message queue (velmar-playground-keys.exe). Checks that
#  - the keys reach the game and the plug-in (the number key gives and holds the M4A1, F10 starts
#    first person, the left button fires, R reloads), a resized window resets the device at the
#    game's reset point, and F12 writes a snapshot of the new size;
#  - the session it recorded (the reset among it), replayed by velmar-sim and by the playground's --script, gives the
#    same game-visible trace as the live session (log, bullet, game-fire, ammo, image, leak);
#  - a texture of the pack changed while the playground runs is reloaded: the snapshot before the
#    change matches velmar-sim's with the original pack, the one after it velmar-sim's with the
#    changed pack (by the stand-in comparison's tolerance);
#  - --help, --version, a wrong command line and a script of what a real device cannot do answer
#    as they should.
# Needs both builds (build/linux and build/win32).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
linux=$root/build/linux
win32=$root/build/win32
for tool in "$linux/velmar-sim" "$linux/velmar-samplepack" "$linux/velmar-tests" "$win32/velmar-playground.exe" \
            "$win32/velmar-playground-keys.exe" "$win32/Velmar.asi"; do
    [ -f "$tool" ] || { echo "playground-check.sh: $tool is missing (build both presets first)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
visible='^[0-9]+ T (log|bullet|game-fire|ammo|image|leak)( |$)'
playground="$win32/velmar-playground.exe"
keys="$win32/velmar-playground-keys.exe"
common="--size 640x480 --fps 60"

# The pack of the reload session (the playground watches it), a copy of it as it was, and the same
# pack with the AK47's texture in place of the M4A1's, which replaces it while the playground runs.
"$linux/velmar-samplepack" "$work/pack" > /dev/null
cp -r "$work/pack" "$work/original-pack"
cp -r "$work/pack" "$work/changed-pack"
cp "$work/pack/weapons/AK47/V_AK47.DTX" "$work/changed-pack/weapons/M4A1/V_M4CARBINE.DTX"
# What a real device cannot do is refused before anything runs, as the stand-in refuses it.
printf 'at 0 d3d-fail Clear 1\nend 10\n' > "$work/refused.txt"
cat > "$work/reload.txt" <<'SCRIPT'
at 0 give M4A1 30 120
at 0 hold M4A1
at 100 key F10 down
at 150 key F10 up
at 2500 snapshot before
at 11500 snapshot after
end 12000
SCRIPT

# velmar-sim's pictures of the reload session with each pack, meanwhile.
"$linux/velmar-sim" "$work/reload.txt" --pack "$work/original-pack" --frames "$work/sim-original" > /dev/null &
original=$!
"$linux/velmar-sim" "$work/reload.txt" --pack "$work/changed-pack" --frames "$work/sim-changed" > /dev/null &
changed=$!

. scripts/wine-env.sh "$win32"
cat > "$work/wine-sessions.sh" <<WINE
cd "$root"
# Live: the M4A1 from its number key, first person, a burst, a step forward, a reload, a snapshot.
timeout 300 wine "$playground" $common --record "Z:$work/recorded.txt" --frames "Z:$work/live-frames" \
    > "$work/live.txt" 2> "$work/live.err" &
# The waits leave room for a slow machine: the draw (1.8 s) is over before the burst, the reload
# (under 2.5 s) before the resize.
timeout 280 wine "$keys" wait 800 press 1 wait 300 press F10 wait 3000 down LBUTTON wait 400 up LBUTTON \
    wait 200 down W wait 400 up W press R wait 4000 size 800 600 wait 1000 press F12 wait 500 close 2> "$work/keys.err"
wait \$!
echo \$? > "$work/live.status"
timeout 300 wine "$playground" $common --script "Z:$work/recorded.txt" > "$work/replay.txt" 2> "$work/replay.err"
echo \$? > "$work/replay.status"
# Hot reload: the pack changes once the first snapshot is there.
timeout 300 wine "$playground" "Z:$work/pack" $common --script "Z:$work/reload.txt" --frames "Z:$work/reload-frames" \
    > "$work/reload.txt.out" 2> "$work/reload.err" &
for i in \$(seq 600); do [ -f "$work/reload-frames/before.png" ] && break; sleep 0.1; done
sleep 0.3
cp "$work/changed-pack/weapons/M4A1/V_M4CARBINE.DTX" "$work/pack/weapons/M4A1/V_M4CARBINE.DTX"
wait \$!
echo \$? > "$work/reload.status"
# The command line.
timeout 60 wine "$playground" --help > "$work/help.txt" 2>&1; echo \$? > "$work/help.status"
timeout 60 wine "$playground" --version > "$work/version.txt" 2>&1; echo \$? > "$work/version.status"
timeout 60 wine "$playground" --fps 0 > "$work/wrong.out" 2> "$work/wrong.err"; echo \$? > "$work/wrong.status"
timeout 60 wine "$playground" "Z:$work/no-such-pack" > "$work/nopack.out" 2> "$work/nopack.err"; echo \$? > "$work/nopack.status"
timeout 60 wine "$playground" --script "Z:$work/refused.txt" > "$work/refused.out" 2> "$work/refused.err"; echo \$? > "$work/refused.status"
wineserver -k
WINE
xvfb-run -a -s "-screen 0 1024x768x24" sh "$work/wine-sessions.sh" || true

failed=0
fail() { echo "FAILED: $*"; failed=1; }
for run in live replay reload; do
    if [ "$(cat "$work/$run.status" 2>/dev/null)" != 0 ]; then
        fail "the $run session (status $(cat "$work/$run.status" 2>/dev/null))"
        sed 's/^/  /' "$work/$run.err"
    fi
done

# The keys reached the game and the plug-in.
for line in '^[0-9]+ T ammo M4A1 clip=30 total=150 state=0$' '^[0-9]+ T log First-person mode enabled\.$' \
            '^[0-9]+ T bullet$' '^[0-9]+ T ammo M4A1 clip=31 total=1[0-4][0-9] state=0$'; do
    grep -qE "$line" "$work/live.txt" || fail "the live session has no line $line"
done
[ -f "$work/live-frames/snapshot-001.png" ] || fail "F12 wrote no snapshot"
# PNG's header: the width and height at bytes 16..23.
[ "$(od -An -tx1 -j16 -N8 "$work/live-frames/snapshot-001.png" 2>/dev/null | tr -d ' \n')" = 0000032000000258 ] ||
    fail "the snapshot after the resize is not 800 x 600"
grep -qE '^at [0-9]+ reset$' "$work/recorded.txt" || fail "the resize's reset was not recorded"

# The recorded session replayed.
"$linux/velmar-sim" "$work/recorded.txt" --fps 60 > "$work/sim.txt" 2> "$work/sim.err" || fail "velmar-sim on the recorded session"
for run in sim live replay; do grep -E "$visible" "$work/$run.txt" > "$work/$run.visible" || true; done
for run in live replay; do
    if ! diff -u --label velmar-sim --label "playground $run" "$work/sim.visible" "$work/$run.visible" > "$work/$run.diff"; then
        fail "the $run trace differs from velmar-sim's on the recorded session"
        head -30 "$work/$run.diff"
    fi
done
echo "recorded: $(grep -c '^at ' "$work/recorded.txt") commands, $(wc -l < "$work/sim.visible") game-visible lines the same"

# The reload: before the change the original pack's picture, after it the changed pack's.
grep -q 'Velmar.asi reloaded' "$work/reload.err" || fail "the pack change did not reload Velmar.asi"
{ wait "$original" && wait "$changed"; } || fail "velmar-sim on the reload session"
cmp -s "$work/sim-original/after.png" "$work/sim-changed/after.png" && fail "the changed texture does not show in velmar-sim"
mkdir -p "$work/expected"
cp "$work/sim-original/before.png" "$work/expected/before.png"
cp "$work/sim-changed/after.png" "$work/expected/after.png"
VELMAR_STANDIN_SIM_FRAMES="$work/expected" VELMAR_STANDIN_WINE_FRAMES="$work/reload-frames" \
    "$linux/velmar-tests" --gtest_filter='StandinComparison.*' --gtest_brief=1 || fail "the reload's snapshots"
if [ -n "${VELMAR_PLAYGROUND_KEEP:-}" ]; then
    mkdir -p "$VELMAR_PLAYGROUND_KEEP"
    cp -r "$work/live-frames" "$work/reload-frames" "$work/expected" "$work/recorded.txt" "$VELMAR_PLAYGROUND_KEEP/"
fi

# The command line.
{ [ "$(cat "$work/help.status")" = 0 ] && grep -q '^usage: velmar-playground' "$work/help.txt"; } || fail "--help"
{ [ "$(cat "$work/version.status")" = 0 ] && grep -qE '^velmar-playground [0-9]+\.[0-9]+\.[0-9]+' "$work/version.txt"; } ||
    fail "--version"
for wrong in wrong nopack; do
    { [ "$(cat "$work/$wrong.status")" = 2 ] && grep -q '^usage: velmar-playground' "$work/$wrong.err"; } ||
        fail "a wrong command line ($wrong)"
done
{ [ "$(cat "$work/refused.status")" = 2 ] && grep -q 'the playground cannot do this' "$work/refused.err"; } ||
    fail "a script the playground cannot run was not refused"
[ "$failed" = 0 ] && echo "playground: keys, recording, replay, reload and command line as they should be"
exit $failed
