#!/usr/bin/env bash
# Shows that the release is reproducible: the sources as they stand are copied to another folder
# (another path, so that a machine path in a binary shows), built there a second time with the
# same presets, released with scripts/release.sh, and the three zips and the Windows files in them
# compared byte for byte with a release of the builds in build/. Needs both builds.
#
# usage: scripts/reproducible-check.sh [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}
for file in build/linux/velmar-check build/win32/Velmar.asi; do
    [ -f "$file" ] || { echo "reproducible-check.sh: $file is missing (build both presets first)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Both releases carry the same commit time; the copy is no git checkout.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || echo 315532800)
export SOURCE_DATE_EPOCH

# The tracked and the new files of the work tree, as they are now.
copy="$work/second-copy-of-the-sources"
mkdir -p "$copy"
git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
    [ -e "$file" ] && printf '%s\0' "$file"
done | xargs -0 cp --parents -t "$copy"

echo "reproducible-check.sh: building the release a second time in another folder"
(
    cd "$copy"
    cmake --preset linux >/dev/null
    cmake --build --preset linux -j "$jobs" --target velmar-check velmar-samplepack >/dev/null
    cmake --preset win32 >/dev/null
    cmake --build --preset win32 -j "$jobs" --target velmar_asi velmar-check velmar-preview velmar-pack \
        velmar-playground >/dev/null
)
scripts/release.sh "$work/first" build/linux build/win32 >/dev/null
scripts/release.sh "$work/second" "$copy/build/linux" "$copy/build/win32" >/dev/null

failed=0
compared=0
for zip in "$work/first"/*.zip; do
    name=$(basename "$zip")
    compared=$((compared + 1))
    if ! cmp -s "$zip" "$work/second/$name"; then
        echo "FAILED: $name differs between the two builds"
        failed=1
        # Which files inside differ, to start looking from.
        mkdir -p "$work/a/$name" "$work/b/$name"
        unzip -q "$zip" -d "$work/a/$name"
        unzip -q "$work/second/$name" -d "$work/b/$name" 2>/dev/null || true
        diff -rq "$work/a/$name" "$work/b/$name" | sed "s|$work/[ab]/||g; s/^/  /" || true
    fi
done
for file in Velmar.asi velmar-check.exe velmar-preview.exe velmar-pack.exe velmar-playground.exe; do
    compared=$((compared + 1))
    cmp -s "build/win32/$file" "$copy/build/win32/$file" || { echo "FAILED: $file differs between the two builds"; failed=1; }
done
echo "reproducible: $compared files compared, $([ $failed = 0 ] && echo "all identical" || echo "some differ")"
exit $failed
