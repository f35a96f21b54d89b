#!/usr/bin/env bash
# The painted caption in a real X server without a window manager: the window
# is framed by the caption and border pictures (compared with the built-in
# pictures when the skin tool was built beside the game), Alt+B opens the first
# menu drawn by the menu bar with its disabled entry embossed, Right moves to
# the next menus and the precision menu shows its tick in a sunken box, the
# caption drags the window, and a click on the close button ends the game.
#   bash tests/x11/caption.sh <path of deskpool> <scratch folder>
set -euo pipefail
game=${1:?path of deskpool}
scratch=${2:?scratch folder}
session="$(cd "$(dirname "$0")" && pwd)/session.bash"
source "$session"
prepare_scratch "$game" "$scratch"
skin_tool="$(dirname "$game")/tools/skin_from_png"
if [ -x "$skin_tool" ]; then
    "$skin_tool" --built-in "$scratch/caption-picture.png" "$scratch/border-picture.png"
fi

cat >"$scratch/inside-x.sh" <<'INSIDE'
set -uo pipefail
cd "$1"
source "$2"
start_game caption
# Pixels of one colour in a region of a picture.
count() { # picture geometry colour
    convert "$1" -crop "$2" +repage -format %c histogram:info:- | awk -v c="$3" 'toupper($0) ~ c { n += $1 } END { print n + 0 }'
}
# Pixels that differ between two regions.
differ() { # pictureA geometryA pictureB geometryB
    convert "$1" -crop "$2" +repage a.png && convert "$3" -crop "$4" +repage b.png &&
        compare -metric AE a.png b.png null: 2>&1 || true
}
# The open popup of the game: its geometry as W H X Y.
popup_open() { [ -n "$(popup)" ]; }
popup_right_of() { # x
    local w h x y
    read -r w h x y < <(popup) && [ "$x" -gt "$1" ]
}
popup() {
    for w in $(xdotool search --onlyvisible --class deskpool 2>/dev/null); do
        [ "$w" = "$window" ] && continue
        eval "$(xdotool getwindowgeometry --shell "$w" | sed 's/^/P/')"
        [ "$PWIDTH" -gt 50 ] && { echo "$PWIDTH $PHEIGHT $PX $PY"; return; }
    done
}

window=$(timeout 60 xdotool search --sync --name '桌面台球' | head -n 1)
[ -n "$window" ] || fail "no window appeared"
await_still || fail "the window did not come to rest"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" = 798 ] && [ "$HEIGHT" = 578 ] || fail "window is ${WIDTH}x$HEIGHT, not 798x578 (client 778x520 and the painted frame)"
cp still.png screen.png

# The caption: the middle tile repeats every 52 columns above the caption text.
right=$((WIDTH - 100))
d=$(differ screen.png 52x5+$((X + 90))+$Y screen.png 52x5+$((X + 142))+$Y)
[ "$d" = 0 ] || fail "the caption's middle does not repeat its tile ($d pixels differ)"
# The frame: the left border column repeats every 10 rows.
d=$(differ screen.png 10x10+$X+$((Y + 48)) screen.png 10x10+$X+$((Y + 58)))
[ "$d" = 0 ] || fail "the left frame does not repeat its tile ($d pixels differ)"
if [ -f caption-picture.png ]; then
    for part in "90x5+0+0 90x5+$X+$Y left" "52x5+91+0 52x5+$((X + 90))+$Y middle" \
                "100x5+140+0 100x5+$((X + right))+$Y right" \
                "19x20+241+0 19x20+$((X + WIDTH - 25))+$((Y + 5)) close" \
                "19x20+278+0 19x20+$((X + WIDTH - 45))+$((Y + 5)) maximise" \
                "19x20+297+0 19x20+$((X + WIDTH - 65))+$((Y + 5)) minimise"; do
        set -- $part
        d=$(differ caption-picture.png "$1" screen.png "$2")
        [ "$d" = 0 ] || fail "the caption's $3 piece differs from the caption picture in $d pixels"
    done
    d=$(differ border-picture.png 10x10+0+0 screen.png 10x10+$X+$((Y + 48)))
    [ "$d" = 0 ] || fail "the left frame differs from the border picture in $d pixels"
    echo "caption: caption and frame match the built-in pictures"
fi
# The painted menu bar: menu text in dark green in the caption's lower half.
[ "$(count screen.png 400x20+$((X + 90))+$((Y + 26)) '#004000')" -gt 50 ] || fail "no menu bar in the caption"

# Alt+B: the first menu, drawn by the menu bar.
xdotool key alt+b
await 60 popup_open || fail "Alt+B opened no popup"
await_still || fail "the first menu did not come to rest"
read -r pw ph px py < <(popup) || true
[ -n "${pw:-}" ] || fail "Alt+B opened no popup"
cp still.png game-menu.png
item=$(((ph - 6 - 3 * 6) / 6)) # six entries and three separators inside a 3-pixel frame
[ "$(count game-menu.png $((pw - 33))x$item+$((px + 27))+$((py + 3)) '#004000')" -gt 20 ] ||
    fail "the first entry is not drawn in the menu colour"
last=$((py + ph - 3 - item))
white=$(count game-menu.png $((pw - 33))x$item+$((px + 27))+$last '#FFFFFF')
grey=$(count game-menu.png $((pw - 33))x$item+$((px + 27))+$last '#808080')
green=$(count game-menu.png $((pw - 33))x$item+$((px + 27))+$last '#004000')
[ "$white" -gt 10 ] && [ "$grey" -gt 10 ] && [ "$green" = 0 ] ||
    fail "the disabled entry is not embossed (white $white, grey $grey, menu colour $green)"

# Right twice: the precision menu with its tick in a sunken box.
xdotool key Right
await 60 popup_right_of "$px" || fail "Right did not move to the next menu"
read -r _ _ nx _ < <(popup) || true
xdotool key Right
await 60 popup_right_of "$nx" || fail "Right did not move to the third menu"
await_still || fail "the precision menu did not come to rest"
read -r cw ch cx cy < <(popup) || true
[ -n "${cw:-}" ] && [ "$cx" -gt "$px" ] || fail "Right did not move to the next menus"
cp still.png control-menu.png
# Entries are as tall as the game menu's; the ticked one (low precision) is the
# fifth, after two entries, a separator and two more.
tickrow=$((cy + 3 + 4 * item + 6))
tick=$(count control-menu.png $((item - 7))x$((item - 8))+$((cx + 3 + 6))+$((tickrow + 4)) '#004000')
box=$(count control-menu.png 1x$((item - 8))+$((cx + 3 + 6))+$((tickrow + 4)) '#808080')
[ "$tick" -gt 10 ] && [ "$box" -gt 5 ] || fail "the ticked entry shows no tick in a sunken box (tick $tick, box $box)"
untick=$(count control-menu.png $((item - 7))x$((item - 8))+$((cx + 3 + 6))+$((tickrow - item + 4)) '#004000')
[ "$untick" = 0 ] || fail "an entry without a tick shows one"
white=$(count control-menu.png $((cw - 33))x$item+$((cx + 27))+$((cy + 3)) '#FFFFFF')
[ "$white" -gt 10 ] || fail "the disabled entries of the precision menu are not embossed"
xdotool key Escape
await 60 eval '[ -z "$(popup)" ]' || fail "Escape left a popup open"

# Dragging the caption moves the window (the press nudges the cursor by one
# pixel); below the top border, which sizes the window.
xdotool mousemove $((X + 400)) $((Y + 16)) mousedown 1
sleep 0.3
xdotool mousemove $((X + 430)) $((Y + 36))
sleep 0.3
xdotool mousemove $((X + 460)) $((Y + 56))
sleep 0.3
xdotool mouseup 1
oldx=$X oldy=$Y
moved_away() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$X" -ge $((oldx + 59)) ] && [ "$Y" -ge $((oldy + 39)) ]
}
await 60 moved_away
dx=$((X - oldx)) dy=$((Y - oldy))
[ "$dx" -ge 59 ] && [ "$dx" -le 61 ] && [ "$dy" -ge 39 ] && [ "$dy" -le 41 ] ||
    fail "dragging the caption by 60,40 moved the window by $dx,$dy"

# The close button closes the window.
xdotool mousemove $((X + WIDTH - 25 + 9)) $((Y + 5 + 9)) click 1
await 60 eval '! kill -0 "$pid" 2>/dev/null'
kill -0 "$pid" 2>/dev/null && fail "a click on the close button did not close the window"
echo "caption: painted caption, menus by the menu bar, drag by $dx,$dy, close button closes"
INSIDE

run_in_x 1280x1024 bash "$scratch/inside-x.sh" "$scratch" "$session"
