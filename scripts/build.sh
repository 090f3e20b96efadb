#!/usr/bin/env bash
# Builds both builds and lays out what a player and a modder get under dist/:
#   dist/Velmar.asi                  the plug-in (goes where the game's ASI loader looks)
#   dist/Velmar/Velmar.ini           the settings file with every default, commented
#   dist/velmar-check.exe            the pack validator for Windows (velmar-check on Linux)
#   dist/velmar-preview.exe          a pack's first-person frames as PNG files, for Windows
#   dist/velmar-pack.exe             packs from glTF, PNG and WAV/FLAC/OGG, for Windows (docs/authoring.md)
#   dist/velmar-playground.exe       the pack in motion in a window, playing dist/Velmar.asi beside it
#   dist/samplepack/Velmar           a complete synthetic asset pack, validated
#   dist/preview/                    the sample pack in first person: PNG frames and index.html
#   dist/Velmar-VERSION.zip          the release: the player's zip, the sample pack's and the
#   dist/Velmar-VERSION-*.zip          modders' (scripts/release.sh says what each holds)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs"
# The README's settings tables, from the same key table as the shipped Velmar.ini.
scripts/update-settings-table.sh build/linux/velmar-check
scripts/update-animation-table.sh build/linux/velmar-pack
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"

rm -rf dist
mkdir -p dist/Velmar
cp build/win32/Velmar.asi dist/Velmar.asi
cp build/win32/velmar-check.exe dist/velmar-check.exe
cp build/win32/velmar-playground.exe dist/velmar-playground.exe
cp build/win32/velmar-preview.exe dist/velmar-preview.exe
cp build/win32/velmar-pack.exe dist/velmar-pack.exe
# CR LF, as Windows editors expect.
build/linux/velmar-check --default-ini | sed 's/$/\r/' > dist/Velmar/Velmar.ini

if [ -x build/linux/velmar-samplepack ]; then
    mkdir -p dist/samplepack
    build/linux/velmar-samplepack dist/samplepack/Velmar
    cp dist/Velmar/Velmar.ini dist/samplepack/Velmar/Velmar.ini
    echo "Checking the sample pack with velmar-check:"
    build/linux/velmar-check dist/samplepack/Velmar
    echo "Rendering the sample pack in first person with velmar-preview:"
    build/linux/velmar-preview dist/samplepack/Velmar dist/preview >/dev/null
    echo "dist/preview/index.html shows $(ls dist/preview/*.png | wc -l) frames."
fi

# The release zips, the same bytes for the same commit.
echo "Writing the release zips:"
scripts/release.sh dist build/linux build/win32

file dist/Velmar.asi
echo "dist/ is ready."
