#!/usr/bin/env bash
# The layering of src/: each folder under src/ is one layer, and a file may include only files of
# its own layer or of a layer below it. src/ includes nothing outside src/ (the simulation, the
# tests and the tools build on the product, never the other way round). No file of the code folders
# reaches itself through its includes. Reads the #include "..." lines only; fails with one line per
# fault. Usage: scripts/check-layers.sh [CHECKOUT] (default: this one).
set -euo pipefail
root=${1:-$(dirname "$0")/..}
[ $# -le 1 ] && [ -d "$root" ] || { echo "usage: scripts/check-layers.sh [CHECKOUT]" >&2; exit 2; }
root=$(cd "$root" && pwd)
cd "$root"

# The declared order, bottom to top (docs/architecture.md says what each layer is).
layers=(platform lithtech audio common game session weapons hud render composition driver hooks)

[ -d src ] || { echo "check-layers.sh: $root has no src/ folder" >&2; exit 2; }
order=$(printf '%s\n' "${layers[@]}")

# Every quoted include of every source file, resolved as the build resolves it: beside the
# includer, then src/, tests/, the root. One "includer included" line each.
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
find src sim tests tools bench fuzz -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort |
while IFS= read -r file; do
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" |
    while IFS= read -r inc; do
        for base in "$(dirname "$file")" src tests .; do
            if [ -f "$base/$inc" ]; then
                echo "$file $(realpath -m --relative-to=. "$base/$inc")"
                break
            fi
        done
    done
done > "$edges"

faults=$(awk -v order="$order" '
    BEGIN { n = split(order, names, "\n"); for (i = 1; i <= n; i++) rank[names[i]] = i }
    function layer(path,   parts) { split(path, parts, "/"); return parts[2] }
    $1 ~ /^src\// {
        from = layer($1)
        if (!(from in rank)) { if (!(from in told)) print $1 ": folder src/" from "/ is not in the layer order"; told[from] = 1; next }
        if ($2 !~ /^src\//) { print $1 " includes " $2 ", outside src/"; next }
        to = layer($2)
        if (!(to in rank)) next
        if (rank[to] > rank[from]) print $1 " includes " $2 ": layer " to " is above layer " from
    }' "$edges")

# Include cycles between files: tsort names the files of each loop it finds.
cycles=$(tsort < "$edges" 2>&1 >/dev/null | awk '
    /input contains a loop/ { if (loop != "") print loop; loop = ""; next }
    /^tsort: / { sub(/^tsort: /, ""); loop = loop == "" ? $0 : loop " -> " $0 }
    END { if (loop != "") print loop }' || true)

if [ -n "$faults$cycles" ]; then
    [ -z "$faults" ] || printf '%s\n' "$faults" >&2
    [ -z "$cycles" ] || printf '%s\n' "$cycles" | sed 's/^/include cycle: /' >&2
    echo "check-layers.sh: the layering of src/ is broken (order: ${layers[*]})" >&2
    exit 1
fi
echo "check-layers.sh: $(wc -l < "$edges") includes, every one downward or within its layer, no cycle"
