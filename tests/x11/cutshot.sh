#!/usr/bin/env bash
# A cut shot on the real table in a real X server, aimed as a pool player aims:
# the stored match is changed to the cue ball at table 420,265 and ball 1 at
# 640,300, a 30 degree cut into the bottom right pocket; the pointer on the
# ghost ball's place (a ball's width short of ball 1 on its line to the
# pocket) turns the aim there, and the aids draw their ring on that place and
# ball 1's line toward the pocket. A press there pulled back 61 pixels (2 a
# step of the meter) and let go strikes at 60: ball 1 drops.
#   bash tests/x11/cutshot.sh <path of deskpool> <scratch folder>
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
start_game cutshot
await_table_window

open_match_row
choose_in_match_row 120 "Down Return" table # 真实球台
rack_new_match
locate_table racked.png
echo "cutshot: table at $table_x,$table_y"

dialog ctrl+s '存储进度'
stored=Score/Ball_Game.Gsv
[ -f "$stored" ] || fail "the match was not stored in $stored"

# The cut: the cue ball's centre at 420,265, ball 1's at 640,300, 101 pixels
# from the bottom right pocket's mouth (722,359 for a ball's centre); ball 2
# out of the way at 150,330, the others down.
lay_out_and_load 420 265 640 300
away() { xdotool mousemove $((X + 5)) $((Y + HEIGHT - 5)); }
[ "$(differ empty.png loaded.png 26 26 $((table_x + 627)) $((table_y + 287)) 5%)" -gt 200 ] ||
    fail "ball 1 is not at 640,300"

# The ghost ball's place: 26 pixels back from ball 1 along its line to the
# pocket, (82, 59) long: 640 - 26 * 0.812, 300 - 26 * 0.584.
ghost_x=619 ghost_y=285
xdotool mousemove $((table_x + ghost_x)) $((table_y + ghost_y))
await_change loaded.png "772x415+$table_x+$table_y" || fail "the pointer did not turn the aim"
# The pointer stays where the stroke starts.
await_still || fail "the table did not come to rest after aiming"
cp still.png aimed.png
# Pixels of a colour (within a fuzz) in a box of the table: "w h x y colour".
count_colour() {
    convert "$1" -crop "$2x$3+$4+$5" +repage -fuzz 12% -fill black +opaque "$6" -colorspace gray \
        -threshold 50% -format '%[fx:round(mean * w * h)]' info:
}
# The ring: white pixels on a circle of 13 about the ghost's place, in its
# lower right quarter (the route line comes in from the upper left).
ring=$(count_colour aimed.png 16 16 $((table_x + ghost_x)) $((table_y + ghost_y)) white)
echo "cutshot: ghost ring pixels below and right of its centre: $ring"
[ "$ring" -ge 10 ] || fail "no ghost ball drawn where the pointer aims"
# Ball 1's line: light blue between ball 1 and the pocket.
blue=$(count_colour aimed.png 40 30 $((table_x + 665)) $((table_y + 315)) 'rgb(127,224,255)')
echo "cutshot: ball 1's line pixels toward the pocket: $blue"
[ "$blue" -ge 20 ] || fail "ball 1's line does not run toward the pocket"

# The stroke: press where the pointer is, pull 61 pixels straight back along
# the aim (from the cue ball through the ghost's place), let go at meter 60.
meter="200x13+$((table_x + 570))+$((table_y + 443))"
convert aimed.png -crop "$meter" +repage meter-empty.png
xdotool mousedown 1
# Back along (199, 20) / 200.
xdotool mousemove $((table_x + ghost_x - 61)) $((table_y + ghost_y - 6))
await_change meter-empty.png "$meter" || fail "the pull did not fill the meter"
await_still "$meter" || fail "the meter did not come to rest"
screenshot pulled.png
xdotool mouseup 1
await_stroke pulled.png
cp still.png after.png
kill -0 "$pid" 2>/dev/null || fail "the game ended during the shot"
# Ball 1 dropped: its place shows the cloth again, and the score has changed.
[ "$(differ empty.png after.png 26 26 $((table_x + 627)) $((table_y + 287)) 10%)" -lt 100 ] ||
    fail "ball 1 did not drop"
score=$(differ pulled.png after.png 480 66 $((table_x - 2 + 0)) $((table_y + 423)))
echo "cutshot: score panel pixels changed: $score"
[ "${score:-0}" -gt 20 ] || fail "the score panel did not count ball 1"
echo "cutshot: aimed on the ghost ball, ball 1 dropped"
INSIDE

run_in_x 1024x768 bash "$scratch/inside-x.sh" "$scratch" "$session"
