#!/usr/bin/env bash
# velmar-pack against what it replaces and against itself:
# - the sample pack's sources (velmar-samplepack --sources: glTF, PNG, 48 kHz stereo WAV and
#   pack.ini) built with velmar-pack; the pack passes validation (the build runs it), and its
#   preview frames match the directly written sample pack's within the preview comparison's
#   tolerance. The textures of the built pack are compressed by stb_dxt, the direct pack's by the
#   test writer's own encoder, and blocks of sharp lettering come out differently; so the direct
#   pack is previewed with the built pack's textures, and the textures themselves are held to
#   their sources by the PSNR tests of tests/pack.
# - velmar-sim's example sessions on the built pack and on the direct one: the same traces.
# - velmar-pack.exe under wine on the same sources and on the sound fixtures: byte-identical files.
# - the sound fixtures (WAV, FLAC, Vorbis) against sox's own decode and conversion.
# Needs both builds, sox and python3 (scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
linux=build/linux
win32=$(cd build/win32 && pwd)
for tool in "$linux/velmar-pack" "$linux/velmar-samplepack" "$linux/velmar-preview" "$linux/velmar-sim" "$linux/velmar-tests" \
    "$win32/velmar-pack.exe"; do
    [ -f "$tool" ] || { echo "pack-compare.sh: $tool is missing (build both presets first)" >&2; exit 1; }
done
fixtures=$(pwd)/tests/pack/fixtures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$linux/velmar-samplepack" "$work/direct/Velmar" --sources "$work/src" >/dev/null
cp -r "$work/direct" "$work/direct-pack"
"$linux/velmar-pack" build "$work/src/pack.ini" "$work/linux" --width 320 --height 240 >/dev/null 2>"$work/build.log" ||
    { cat "$work/build.log" >&2; exit 1; }
(cd "$work/linux/Velmar" && find . -name '*.DTX' -exec cp {} "$work/direct/Velmar/{}" \;)
"$linux/velmar-preview" "$work/direct/Velmar" "$work/direct-preview" --width 320 --height 240 >/dev/null
echo "velmar-pack build: the preview frames against the directly written sample pack's"
VELMAR_PREVIEW_LINUX="$work/direct-preview" VELMAR_PREVIEW_WINE="$work/linux/preview" \
    "$linux/velmar-tests" --gtest_filter='PreviewComparison.Wine*' --gtest_brief=1

echo "velmar-sim: the same session traces on the built pack as on the direct one"
for script in tools/velmar-sim/examples/reload.txt tools/velmar-sim/examples/weapon-switch.txt; do
    "$linux/velmar-sim" "$script" --pack "$work/linux/Velmar" > "$work/sim-built.txt"
    "$linux/velmar-sim" "$script" --pack "$work/direct-pack/Velmar" > "$work/sim-direct.txt"
    diff "$work/sim-direct.txt" "$work/sim-built.txt"
done

echo "velmar-pack.exe under wine: the same files"
. scripts/wine-env.sh "$win32"
xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
    pack="$1"; work="$2"; fixtures="$3"
    wine "$pack" build "Z:$work/src/pack.ini" "Z:$work/wine" --no-preview >/dev/null 2>&1 || exit 1
    for type in wav flac ogg; do
        wine "$pack" sound "Z:$fixtures/tone-44100-stereo.$type" "Z:$work/wine-$type.wav" 2>/dev/null || exit 1
    done
    rc=$?; wineserver -k; exit $rc' sh "$win32/velmar-pack.exe" "$work" "$fixtures"
diff -r "$work/linux/Velmar" "$work/wine/Velmar"
for type in wav flac ogg; do
    "$linux/velmar-pack" sound "$fixtures/tone-44100-stereo.$type" "$work/linux-$type.wav" 2>/dev/null
    cmp "$work/linux-$type.wav" "$work/wine-$type.wav"
done

echo "velmar-pack sound against sox's decode and conversion"
for type in wav flac ogg; do
    sox "$fixtures/tone-44100-stereo.$type" -r 22050 -c 1 -b 16 "$work/sox-$type.wav"
done
python3 - "$work" <<'PYTHON'
import math, struct, sys, wave
work = sys.argv[1]
def samples(path):
    with wave.open(path) as w:
        assert w.getnchannels() == 1 and w.getsampwidth() == 2 and w.getframerate() == 22050, path
        data = w.readframes(w.getnframes())
    return struct.unpack("<%dh" % (len(data) // 2), data)
for kind in ("wav", "flac", "ogg"):
    ours, theirs = samples(f"{work}/linux-{kind}.wav"), samples(f"{work}/sox-{kind}.wav")
    n = min(len(ours), len(theirs))
    assert abs(len(ours) - len(theirs)) <= 2, (kind, len(ours), len(theirs))
    # Away from the ends, where the two resamplers' filters start differently.
    signal = sum(float(x) ** 2 for x in theirs[100:n - 100])
    noise = sum((float(a) - b) ** 2 for a, b in zip(ours[100:n - 100], theirs[100:n - 100]))
    snr = 10 * math.log10(signal / max(noise, 1e-9))
    print(f"  {kind}: {n} samples, {snr:.1f} dB against sox")
    assert snr >= 40, f"{kind}: only {snr:.1f} dB"
PYTHON
echo "== velmar-pack comparisons passed"
