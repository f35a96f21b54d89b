#!/usr/bin/env bash
# Every include between the game's folders points down the layers: a folder
# includes only folders listed before it (or itself).
set -euo pipefail
cd "$(dirname "$0")/.."
layers=(platform assets table rules progress "computer network history sound appearance help" "window app")
rank() {
    local i=0
    for group in "${layers[@]}"; do
        for folder in $group; do [ "$folder" = "$1" ] && { echo $i; return; }; done
        i=$((i + 1))
    done
    echo -1
}
status=0
for group in "${layers[@]}"; do
    for folder in $group; do
        [ -d "$folder" ] || continue
        mine=$(rank "$folder")
        while IFS=: read -r file included; do
            target=${included%%/*}
            theirs=$(rank "$target")
            [ "$theirs" -lt 0 ] && continue
            if [ "$theirs" -gt "$mine" ]; then
                echo "$file includes $included, above its layer"
                status=1
            fi
        done < <(grep -rHoE '^#include "[a-z]+/[^"]+"' "$folder" | sed -E 's/#include "([^"]+)"/\1/')
    done
done
exit $status
