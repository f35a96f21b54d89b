#!/usr/bin/env bash
# The table window in a real X server without a window manager grows and
# shrinks by its painted border: dragged by its lower right corner it takes
# the new size, the table and its panel stay at their own pixels in the
# middle with the window's colour around them, a stroke still plays where the
# pointer aims, and the window never becomes smaller than the table.
#   bash tests/x11/resize.sh <path of deskpool> <scratch folder>
set -euo pipefail
game=${1:?path of deskpool}
scratch=${2:?scratch folder}
session="$(cd "$(dirname "$0")" && pwd)/session.bash"
source "$session"
prepare_scratch "$game" "$scratch"

cat >"$scratch/inside-x.sh" <<'INSIDE'
set -uo pipefail
cd "$1"
source "$2"
start_game resize
await_table_window
open_players_dialog
rack_new_match
locate_table racked.png
width0=$WIDTH height0=$HEIGHT

# drag_corner <dx> <dy>: the lower right corner, held and moved in steps.
drag_corner() {
    local cx=$((X + WIDTH - 2)) cy=$((Y + HEIGHT - 2)) step
    xdotool mousemove "$cx" "$cy"
    xdotool mousedown 1
    for step in 1 2 3 4; do
        xdotool mousemove $((cx + $1 * step / 4)) $((cy + $2 * step / 4))
        sleep 0.05
    done
    xdotool mouseup 1
}
geometry_is() { # width height
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" = "$1" ] && [ "$HEIGHT" = "$2" ]
}

drag_corner 240 160
await 30 geometry_is $((width0 + 240)) $((height0 + 160)) ||
    fail "the window is ${WIDTH}x$HEIGHT after the corner was dragged by 240,160 from ${width0}x$height0"
await_still || fail "the enlarged window did not come to rest"
cp still.png larger.png
# The table as it was, pixel for pixel, half the growth further on.
convert racked.png -crop "772x415+$table_x+$table_y" +repage before.png
convert larger.png -crop "772x415+$((table_x + 120))+$((table_y + 80))" +repage after.png
moved=$(pixels_between before.png after.png)
[ "$moved" = 0 ] || fail "the table is not the same, centred in the larger window ($moved pixels differ)"
# The window's grey in the new room on the left and at the bottom.
for spot in "$((X + 40)),$((Y + 300))" "$((X + WIDTH / 2)),$((Y + HEIGHT - 30))"; do
    colour=$(convert larger.png -format "%[pixel:p{$spot}]" info:)
    case "$colour" in
    *192,192,192* | *C0C0C0*) ;;
    *) fail "the room around the table at $spot is $colour, not the window's grey" ;;
    esac
done

# A stroke in the larger window: the pointer aims and the balls move.
table_x=$((table_x + 120)) table_y=$((table_y + 80))
aim_at 283 207
pull_back 283 207 80
await_still || fail "the meter did not come to rest"
cp still.png held.png
xdotool mouseup 1
await_change held.png || fail "the stroke in the larger window was not taken"
await_still || fail "the balls did not come to rest"
[ "$(pixels_between held.png still.png)" -gt 500 ] || fail "the stroke moved nothing"

# Never smaller than the table.
eval "$(xdotool getwindowgeometry --shell "$window")"
drag_corner -400 -300
await 30 geometry_is "$width0" "$height0" || fail "the window shrank to ${WIDTH}x$HEIGHT, below ${width0}x$height0"
kill -0 "$pid" 2>/dev/null || fail "the game ended"
echo "resize: ${width0}x$height0 grew by 240x160 with the table centred, a stroke played, and shrank back no further"
INSIDE

run_in_x 1280x1024 bash "$scratch/inside-x.sh" "$scratch" "$session"
