#!/usr/bin/env bash
# A skin of our own making frames the real window: the built-in caption
# picture recoloured, with a magenta left piece, made into a skin file by
# skin_from_png and named in Velurio.ini. The screenshot must show the skin's
# caption where the built-in one shows its own, and no message may come up.
#   bash skin.sh <path-to-deskpool> <scratch-dir>
set -euo pipefail
deskpool=$(readlink -f "$1")
scratch=$2
tool="$(dirname "$deskpool")/tools/skin_from_png"
[ -x "$tool" ] || { echo "skin_from_png is not built next to deskpool ($tool)"; exit 1; }

rm -rf "$scratch"
mkdir -p "$scratch/builtin" "$scratch/skinned/Skin"
# Each copy of the program keeps its settings file and Skin folder beside it.
cp "$deskpool" "$scratch/builtin/deskpool"
cp "$deskpool" "$scratch/skinned/deskpool"

"$tool" --built-in "$scratch/caption.png" "$scratch/border.png"
convert "$scratch/caption.png" -modulate 100,100,160 -fill '#FF00FF' \
    -draw 'rectangle 0,0 89,47' -draw 'rectangle 400,0 489,47' "$scratch/skin-caption.png"
convert "$scratch/border.png" -fill '#00C000' -draw 'rectangle 0,0 69,9' "$scratch/skin-border.png"
"$tool" "$scratch/skin-caption.png" "$scratch/skin-border.png" "$scratch/skinned/Skin/Magenta.Skn"
printf '[蓝鲸碧波窗口]\r\n窗体皮肤文件=%s\r\n' "$scratch/skinned/Skin/Magenta.Skn" |
    iconv -f UTF-8 -t GBK >"$scratch/skinned/Velurio.ini"

cat >"$scratch/run.sh" <<'INNER'
set -euo pipefail
scratch=$1
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -1; }
shoot() { # program folder, screenshot name
    "$scratch/$1/deskpool" &
    local pid=$!
    local window=""
    for _ in $(seq 1 100); do
        window=$(xdotool search --onlyvisible --name "蓝鲸碧波" 2>/dev/null | head -1 || true)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "no table window for $1"; kill $pid; exit 1; }
    sleep 1.5
    # Any other visible top-level window would be a message box.
    local others
    others=$(xdotool search --onlyvisible --name "." 2>/dev/null | grep -v "^$window\$" | wc -l || true)
    eval "$(xdotool getwindowgeometry --shell "$window")"
    import -window root "$scratch/$2.png"
    kill $pid
    wait $pid 2>/dev/null || true
    echo "$X $Y $others"
}
read -r bx by bothers < <(shoot builtin builtin)
read -r sx sy sothers < <(shoot skinned skinned)
echo "built-in window at $bx,$by ($bothers other windows); skinned at $sx,$sy ($sothers other windows)"
[ "$sothers" = "$bothers" ] || { echo "a message box came up with the skin"; exit 1; }
# The left piece of the caption and the frame below it.
logo_builtin=$(pixel "$scratch/builtin.png" $((bx + 20)) $((by + 30)))
logo_skinned=$(pixel "$scratch/skinned.png" $((sx + 20)) $((sy + 30)))
frame_skinned=$(pixel "$scratch/skinned.png" $((sx + 4)) $((sy + 200)))
echo "caption left piece: built-in $logo_builtin, skinned $logo_skinned; frame $frame_skinned"
[ "$logo_skinned" = "#FF00FF" ] || { echo "the skin's caption is not on screen"; exit 1; }
[ "$logo_builtin" != "#FF00FF" ] || { echo "the built-in caption shows the skin's colour"; exit 1; }
[ "$frame_skinned" = "#00C000" ] || { echo "the skin's border is not on screen"; exit 1; }
INNER
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$scratch/run.sh" "$scratch"
echo "skin on screen: $scratch/skinned.png"
