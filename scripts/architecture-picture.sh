#!/usr/bin/env bash
# Makes docs/layers.svg from docs/layers.dot with Graphviz (Debian's graphviz). With --check it
# changes nothing and fails if the committed picture is not the one the source makes, or if the
# source does not draw every layer of scripts/check-layers.sh (scripts/test.sh runs it so).
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
    "") check=0 ;;
    --check) check=1 ;;
    *) echo "usage: scripts/architecture-picture.sh [--check]" >&2; exit 2 ;;
esac
command -v dot >/dev/null || { echo "architecture-picture.sh: Graphviz's dot is missing (scripts/install-deps.sh)" >&2; exit 1; }

made=$(mktemp)
trap 'rm -f "$made"' EXIT
dot -Tsvg docs/layers.dot > "$made"

layers=$(sed -n 's/^layers=(\(.*\))$/\1/p' scripts/check-layers.sh)
[ -n "$layers" ] || { echo "architecture-picture.sh: no layers=(...) line in scripts/check-layers.sh" >&2; exit 1; }
for layer in $layers; do
    grep -q "label=\"$layer/" docs/layers.dot ||
        { echo "architecture-picture.sh: docs/layers.dot does not draw the layer $layer" >&2; exit 1; }
done

if [ "$check" -eq 1 ]; then
    cmp -s "$made" docs/layers.svg ||
        { echo "architecture-picture.sh: docs/layers.svg is not made from docs/layers.dot; run scripts/architecture-picture.sh" >&2; exit 1; }
    echo "architecture-picture.sh: docs/layers.svg is made from docs/layers.dot"
else
    cp "$made" docs/layers.svg
fi
