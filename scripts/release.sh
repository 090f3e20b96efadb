#!/usr/bin/env bash
# Writes the three release zips of one build into OUT, named with the project version:
#   Velmar-VERSION.zip             the player's download, unpacked into the game folder:
#                                    Velmar.asi, Velmar/Velmar.ini (every default, commented),
#                                    Velmar/README.txt (the player's part of README.md)
#   Velmar-VERSION-samplepack.zip  the synthetic sample pack, laid out for the game folder
#                                    (Velmar/weapons, sounds, effects, hud; no Velmar.ini, so that
#                                    unpacking it never replaces a player's settings)
#   Velmar-VERSION-modding.zip     every Windows tool a modder uses (velmar-check.exe,
#                                    velmar-preview.exe, velmar-pack.exe, velmar-playground.exe and
#                                    the Velmar.asi the playground plays, beside it), unpacked into a
#                                    folder of its own; Modding.txt (the pack layout, the asset
#                                    messages, the tools), Authoring.txt (docs/authoring.md) with the
#                                    pictures it names (authoring/), Playground.txt (the playground's
#                                    README)
# The text files have CR LF line ends. Two runs on the same build, or on two builds of the same
# commit, give the same bytes (scripts/reproducible-check.sh shows it).
#
# usage: scripts/release.sh OUT [LINUX_BUILD] [WIN32_BUILD]   (defaults build/linux, build/win32)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: scripts/release.sh OUT [LINUX_BUILD] [WIN32_BUILD]" >&2; exit 2; }
out=$1
linux=${2:-$root/build/linux}
win32=${3:-$root/build/win32}
for file in "$linux/velmar-check" "$linux/velmar-samplepack" "$win32/Velmar.asi" \
            "$win32/velmar-check.exe" "$win32/velmar-preview.exe" "$win32/velmar-pack.exe" \
            "$win32/velmar-playground.exe" "$win32/generated/velmar_version.h"; do
    [ -f "$file" ] || { echo "release.sh: $file is missing (build both presets first)" >&2; exit 1; }
done

# The version is the project's, as the build wrote it for the DLL's resource.
version=$(sed -n 's/^#define VELMAR_VERSION_STRING "\(.*\)"$/\1/p' "$win32/generated/velmar_version.h")
[ -n "$version" ] || { echo "release.sh: no version in $win32/generated/velmar_version.h" >&2; exit 1; }
# Every entry of every zip carries the commit's time, not the time of the build.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 315532800)
fi
export SOURCE_DATE_EPOCH

mkdir -p "$out"
out=$(cd "$out" && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
crlf() { sed 's/\r*$/\r/'; }

mkdir -p "$stage/player/Velmar"
cp "$win32/Velmar.asi" "$stage/player/Velmar.asi"
"$linux/velmar-check" --default-ini | crlf > "$stage/player/Velmar/Velmar.ini"
python3 "$root/scripts/readme-text.py" "$root/README.md" "Velmar $version" --before "For modders" \
    > "$stage/player/Velmar/README.txt"

mkdir -p "$stage/samplepack"
"$linux/velmar-samplepack" "$stage/samplepack/Velmar" >/dev/null

# The playground loads the Velmar.asi beside it: the release's own, the same file as the player's.
mkdir -p "$stage/modding/authoring"
cp "$win32/velmar-check.exe" "$win32/velmar-preview.exe" "$win32/velmar-pack.exe" "$win32/velmar-playground.exe" \
    "$win32/Velmar.asi" "$stage/modding/"
python3 "$root/scripts/readme-text.py" "$root/README.md" "Velmar $version for modders" \
    --section "The Velmar folder" --section "A missing or broken asset" --section "For modders" \
    > "$stage/modding/Modding.txt"
python3 "$root/scripts/readme-text.py" "$root/docs/authoring.md" "Making a Velmar pack (Velmar $version)" --all \
    > "$stage/modding/Authoring.txt"
python3 "$root/scripts/readme-text.py" "$root/tools/velmar-playground/README.md" "velmar-playground.exe (Velmar $version)" \
    --all > "$stage/modding/Playground.txt"
# The pictures the guide names, at the paths it names them by (beside Authoring.txt as beside
# docs/authoring.md).
sed -n 's/^!\[[^]]*\](authoring\/\([^)]*\))$/\1/p' "$root/docs/authoring.md" | while read -r picture; do
    cp "$root/docs/authoring/$picture" "$stage/modding/authoring/$picture"
done

for part in player samplepack modding; do
    name="Velmar-$version-$part.zip"
    [ "$part" = player ] && name="Velmar-$version.zip"
    rm -f "$out/$name"
    python3 "$root/scripts/release-zip.py" "$out/$name" "$stage/$part"
    echo "$out/$name"
done
