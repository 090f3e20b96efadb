#!/usr/bin/env bash
# Renders the sample pack's preview frames twice, with velmar-preview on the software Direct3D 9
# device and with velmar-preview.exe on wine's, and compares them frame by frame within the
# tolerance the comparison test states (tests/tools/preview_tool_test.cpp, PreviewComparison).
# The M870's clips are rendered too (a shot's flash, an ejected shell, event marks), and their
# first frames compared.
# Needs both builds (scripts/test.sh runs it after the wine runner).
set -euo pipefail
cd "$(dirname "$0")/.."
linux=build/linux
win32=$(cd build/win32 && pwd)
for tool in "$linux/velmar-preview" "$linux/velmar-samplepack" "$linux/velmar-tests" "$win32/velmar-preview.exe"; do
    [ -f "$tool" ] || { echo "preview-compare.sh: $tool is missing (build both presets first)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$linux/velmar-samplepack" "$work/Velmar" >/dev/null
"$linux/velmar-preview" "$work/Velmar" "$work/linux" --width 320 --height 240 --clips M870 >/dev/null

# Wine as the wine runner sets it up (its prefix, a virtual display).
. scripts/wine-env.sh "$win32"
xvfb-run -a -s "-screen 0 1024x768x24" sh -c 'wine "$0" "$@" >/dev/null; rc=$?; wineserver -k; exit $rc' \
    "$win32/velmar-preview.exe" "Z:$work/Velmar" "Z:$work/wine" --width 320 --height 240 --clips M870

VELMAR_PREVIEW_LINUX="$work/linux" VELMAR_PREVIEW_WINE="$work/wine" \
    "$linux/velmar-tests" --gtest_filter='PreviewComparison.*' --gtest_brief=1
