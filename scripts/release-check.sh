#!/usr/bin/env bash
# Unpacks the three release zips in RELEASE_DIR (scripts/release.sh) as a player and a modder would
# and checks them: each holds exactly its files, the DLL and the tools in them are byte for byte
# the ones the win32 build made (the ones the wine runner and the stand-in comparison tested), the
# shipped Velmar.ini reads back as every default and lists every setting, the text files have CR
# LF line ends and no Markdown left in them, the sample pack passes velmar-check, the DLL exports
# nothing and keeps its state record, and the playground runs from the unpacked modding zip (wine).
#
# usage: scripts/release-check.sh RELEASE_DIR [LINUX_BUILD] [WIN32_BUILD]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: scripts/release-check.sh RELEASE_DIR [LINUX_BUILD] [WIN32_BUILD]" >&2; exit 2; }
release=$(cd "$1" && pwd)
linux=${2:-$root/build/linux}
win32=${3:-$root/build/win32}
version=$(sed -n 's/^#define VELMAR_VERSION_STRING "\(.*\)"$/\1/p' "$win32/generated/velmar_version.h")
check="$linux/velmar-check"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
passed=0
ok() { passed=$((passed + 1)); }

# A zip's entries must be exactly these, in this order (the writer sorts them).
expect_entries() {
    local zip=$1; shift
    if [ "$(unzip -Z1 "$zip")" = "$(printf '%s\n' "$@")" ]; then ok; else
        fail "$(basename "$zip") holds:"; unzip -Z1 "$zip" | sed 's/^/  /'
    fi
}
# Every line ends in CR LF, and none of Markdown's marks is left.
expect_text() {
    local file=$1 name=$2
    if LC_ALL=C grep -qv $'\r$' "$file"; then fail "$name has lines without CR LF"; else ok; fi
    if LC_ALL=C grep -qE '\*\*|`|\]\(|<!--' "$file"; then
        fail "$name still has Markdown:"; LC_ALL=C grep -nE '\*\*|`|\]\(|<!--' "$file" | head -5
    else ok; fi
}
# LINE must stand on a line of its own, so that a search for it finds it. (No grep -q at the end
# of a pipe here: it stops reading at the first match, and with pipefail the writer's broken pipe
# would count as a failure.)
expect_line() {
    if tr -d '\r' < "$1" | sed '1s/^\xEF\xBB\xBF//' | grep -xF -- "$3" >/dev/null; then ok; else fail "$2 lacks the line: $3"; fi
}

player="$release/Velmar-$version.zip"
samplepack="$release/Velmar-$version-samplepack.zip"
modding="$release/Velmar-$version-modding.zip"
for zip in "$player" "$samplepack" "$modding"; do
    [ -f "$zip" ] || { echo "release-check.sh: $zip is missing (run scripts/release.sh)" >&2; exit 1; }
    unzip -tq "$zip" >/dev/null || fail "$(basename "$zip") does not test as a sound zip"
done
extra=$(find "$release" -maxdepth 1 -name '*.zip' ! -name "$(basename "$player")" ! -name "$(basename "$samplepack")" \
        ! -name "$(basename "$modding")")
[ -z "$extra" ] || fail "zips of another version beside this one's: $extra"

# The player's zip, unpacked into a game folder.
game="$work/game"
mkdir -p "$game"
expect_entries "$player" Velmar.asi Velmar/ Velmar/README.txt Velmar/Velmar.ini
unzip -q "$player" -d "$game"
cmp -s "$game/Velmar.asi" "$win32/Velmar.asi" && ok || fail "Velmar.asi in the zip is not the tested $win32/Velmar.asi"
ini="$game/Velmar/Velmar.ini"
expect_text "$ini" Velmar.ini
: > "$work/empty.ini"
"$check" --ini "$work/empty.ini" > "$work/defaults.txt" 2>/dev/null
"$check" --ini "$ini" > "$work/shipped.txt" 2>/dev/null
if cmp -s "$work/defaults.txt" "$work/shipped.txt"; then ok; else
    fail "the shipped Velmar.ini does not read back as every default:"; diff "$work/defaults.txt" "$work/shipped.txt" | head
fi
# Every setting is written out, and the file is read as written: its last line changed is seen.
while read -r key _; do
    grep -q "^$key=" "$ini" || fail "the shipped Velmar.ini lacks $key"
done < "$work/defaults.txt"
ok
last_key=$(tr -d '\r' < "$ini" | grep -E '^[A-Za-z0-9]+=' | tail -1 | cut -d= -f1)
last_default=$(grep "^$last_key = " "$work/defaults.txt" | cut -d' ' -f3)
other=$([ "$last_default" = 0 ] && echo 1 || echo 0)
sed "s/^$last_key=.*\r\$/$last_key=$other\r/" "$ini" > "$work/changed.ini"
if "$check" --ini "$work/changed.ini" 2>/dev/null | grep -x "$last_key = $other" >/dev/null; then ok; else
    fail "$last_key=$other on the shipped file's last line is not read"
fi
readme="$game/Velmar/README.txt"
expect_text "$readme" README.txt
expect_line "$readme" README.txt "Velmar $version"
expect_line "$readme" README.txt "Uninstalling"
expect_line "$readme" README.txt "Unsupported executable layout. Use the classic GTA SA 1.0 US."
expect_line "$readme" README.txt "Could not open the first-person sound device."
grep -q "Download the release zip" "$readme" && ok || fail "README.txt does not start from the release zip"
# Every section of the README's player part is in it.
sed '/^## For modders$/q' "$root/README.md" | sed -n 's/^## //p' | grep -vx 'For modders' | while read -r section; do
    plain=$(printf '%s' "$section" | sed 's/`//g')
    tr -d '\r' < "$readme" | grep -xF -- "$plain" >/dev/null || echo "$section"
done > "$work/missing-sections.txt"
[ -s "$work/missing-sections.txt" ] && fail "README.txt lacks the sections: $(paste -sd, "$work/missing-sections.txt")" || ok

# The sample pack's zip, unpacked into the same game folder: a pack beside the player's settings.
entries=$(unzip -Z1 "$samplepack")
if grep -qv '^Velmar/' <<< "$entries"; then fail "the sample pack's zip has entries outside Velmar/"; else ok; fi
for required in Velmar/weapons/M4A1/V_M4CARBINE.ABC Velmar/weapons/M4A1/V_M4CARBINE.DTX \
                Velmar/weapons/shared/VA_TYPEB0.DTX Velmar/sounds/M4A1/CarbineFire_Shot.wav Velmar/hud/OrsaHud.DTX; do
    grep -qxF "$required" <<< "$entries" && ok || fail "the sample pack's zip lacks $required"
done
grep -qxF Velmar/Velmar.ini <<< "$entries" && fail "the sample pack's zip would replace the player's Velmar.ini" || ok
unzip -q -n "$samplepack" -d "$game"
if "$check" "$game/Velmar" > "$work/pack.txt" 2>&1; then ok; else
    fail "velmar-check does not pass the unpacked sample pack:"; grep -v ' ok$' "$work/pack.txt" | head
fi
cmp -s "$ini" <(unzip -p "$player" Velmar/Velmar.ini) && ok || fail "unpacking the sample pack changed Velmar.ini"

# The modding zip, unpacked into a folder of its own: the Windows tools as built, the Velmar.asi
# the playground plays beside it, and the guides with the pictures they name.
tools="$work/modding"
windows_tools="velmar-check.exe velmar-pack.exe velmar-playground.exe velmar-preview.exe"
expect_entries "$modding" Authoring.txt Modding.txt Playground.txt Velmar.asi authoring/ authoring/M4A1-flash.png \
    authoring/M4A1-idle.png $windows_tools
unzip -q "$modding" -d "$tools"
for tool in Velmar.asi $windows_tools; do
    cmp -s "$tools/$tool" "$win32/$tool" && ok || fail "$tool in the modding zip is not the built $win32/$tool"
done
expect_text "$tools/Modding.txt" Modding.txt
expect_line "$tools/Modding.txt" Modding.txt "Velmar $version for modders"
for section in "The Velmar folder" "A missing or broken asset" "For modders"; do
    expect_line "$tools/Modding.txt" Modding.txt "$section"
done
expect_text "$tools/Authoring.txt" Authoring.txt
expect_line "$tools/Authoring.txt" Authoring.txt "Making a Velmar pack (Velmar $version)"
expect_line "$tools/Authoring.txt" Authoring.txt "7. Every message and its fix"
expect_text "$tools/Playground.txt" Playground.txt
expect_line "$tools/Playground.txt" Playground.txt "velmar-playground.exe (Velmar $version)"
# Every picture the guide names is beside it, as in the repository.
tr -d '\r' < "$tools/Authoring.txt" | sed -n 's/^\[Picture: \([^ ]*\) - .*/\1/p' > "$work/pictures.txt"
[ -s "$work/pictures.txt" ] && ok || fail "Authoring.txt names no picture"
while read -r picture; do
    cmp -s "$tools/$picture" "$root/docs/$picture" && ok || fail "the modding zip lacks $picture, which Authoring.txt names"
done < "$work/pictures.txt"

# The DLL as the toolchain reads it: an empty export table (an ASI loader needs none) and the
# playground's state record, which the stripped release build must keep.
objdump_tool=i686-w64-mingw32-objdump
exported=$("$objdump_tool" -p "$game/Velmar.asi" | awk '/^Number in:/ { n = 1; next } n && /Export Address Table/ && !done { print $NF; done = 1 }')
[ -z "$exported" ] || [ $((16#$exported)) = 0 ] && ok || fail "Velmar.asi exports $((16#$exported)) functions"
"$objdump_tool" -h "$game/Velmar.asi" | awk '$2 == ".vlmstat" && $3 == "0000000c" { found = 1 } END { exit !found }' && ok ||
    fail "Velmar.asi has no 12-byte .vlmstat section (the playground's state record)"

# A modder's first run, under wine: the playground from the unpacked folder, with nothing added,
# plays the sample pack and the Velmar.asi beside it.
printf 'at 0 give M4A1 30 120\nat 0 hold M4A1\nat 100 key F10 down\nat 150 key F10 up\nend 1000\n' > "$work/first-run.txt"
(
    . "$root/scripts/wine-env.sh" "$win32"
    cd "$tools"
    xvfb-run -a -s "-screen 0 1024x768x24" sh -c 'wine "$0" "$@"; rc=$?; wineserver -k; exit $rc' \
        ./velmar-playground.exe --script "Z:$work/first-run.txt" --size 320x240 --fps 30 \
        > "$work/first-run.out" 2> "$work/first-run.err"
) && ok || { fail "velmar-playground.exe from the unpacked modding zip:"; sed 's/^/  /' "$work/first-run.err" | tail -5; }
grep -qx '[0-9]* T log First-person mode enabled\.' "$work/first-run.out" && ok ||
    fail "velmar-playground.exe from the unpacked modding zip did not play first person"

echo "release zips of $version: $passed checks passed, $failures failed"
[ "$failures" = 0 ]
