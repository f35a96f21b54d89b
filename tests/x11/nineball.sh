#!/usr/bin/env bash
# A nine-ball rack in a real X server: the players dialog chooses 九球, the
# rack is the diamond of numbered balls with the head string on the cloth;
# the break only taps the cue ball (no ball hit): a foul, the next player
# has the cue ball in hand anywhere, as after every foul in nine-ball (it is
# taken off the cloth and placed beyond the head string with a click) and is
# offered the push-out; that player's tap is a foul too, and ball in hand is
# again anywhere on the cloth.
#   bash tests/x11/nineball.sh <path of deskpool> <scratch folder>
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
start_game nineball
await_table_window

# The players dialog: 九球 in the game box of the row 比赛.
open_match_row
choose_in_match_row 200 "Down Down Return" game # 九球
rack_new_match

# Where the table lies: the top of the diamond's widest row is table y 168.
locate_table racked.png 168
echo "nineball: table at $table_x,$table_y"
# Nine balls in a diamond: its back ball ends at table x 616.
rack_right=$((rack_width + 120))
[ "$rack_right" -ge 610 ] && [ "$rack_right" -le 620 ] || fail "the rack ends at table x $rack_right"
# The head string: a faint line across the cloth that the empty table lacks.
line=$(convert empty.png racked.png -compose difference -composite \
    -crop "3x200+$((table_x + 216))+$((table_y + 100))" +repage -threshold 3% -format '%[fx:mean]' info:)
awk -v m="$line" 'BEGIN { exit !(m > 0.25) }' || fail "no head string on the cloth ($line)"

cue_ball() { echo "26x26+$((table_x + $1 - 13))+$((table_y + $2 - 13))"; }
same_as_empty() {
    convert empty.png -crop "$1" +repage crop-empty.png
    convert "$2" -crop "$1" +repage crop-now.png
    [ "$(pixels_between crop-empty.png crop-now.png)" -lt 40 ]
}

# A stroke of one step of the meter: the cue ball meets no ball.
tap() {
    xdotool windowfocus --sync "$window"
    screenshot before-tap.png
    xdotool key Return
    await_change before-tap.png || fail "the meter did not take the tap"
    xdotool key Return
}
tap
foul=$(timeout 120 xdotool search --sync --onlyvisible --name '犯规' | head -n 1)
[ -n "$foul" ] || fail "no foul was called on the break"
await_still || fail "the foul message did not come to rest"
screenshot foul-break.png
# The cue ball is off the cloth, in hand.
same_as_empty "$(cue_ball 133 207)" foul-break.png || fail "the cue ball is still on the cloth"
# Closed with the space bar: no Enter reaches the table after the box.
xdotool key space
# The push-out offer to the player now at the table: declined.
offer=$(timeout 60 xdotool search --sync --onlyvisible --name '推杆' | head -n 1)
[ -n "$offer" ] || fail "no push-out was offered after the foul on the break"
xdotool key alt+n
await 60 no_window_named '推杆' || fail "the push-out question stayed"
await_still || fail "the table did not come to rest"
cp still.png in-hand.png

# Ball in hand anywhere, the break's foul included: a click beyond the head
# string puts the cue ball down there.
xdotool mousemove $((table_x + 330)) $((table_y + 120)) click 1
await_change in-hand.png "$(cue_ball 330 120)" || fail "the cue ball was not put down beyond the head string after the break"
await_still || fail "the placed ball did not come to rest"
screenshot placed-after-break.png

# The second player taps too: another foul, and ball in hand anywhere.
tap
foul=$(timeout 120 xdotool search --sync --onlyvisible --name '犯规' | head -n 1)
[ -n "$foul" ] || fail "no foul was called on the second tap"
await_still || fail "the second foul did not come to rest"
screenshot foul-second.png
xdotool key space
await 60 no_window_named '犯规' || fail "the foul message stayed"
await_still || fail "the table did not come to rest"
cp still.png in-hand-anywhere.png
xdotool mousemove $((table_x + 420)) $((table_y + 100)) click 1
await_change in-hand-anywhere.png "$(cue_ball 420 100)" || fail "the cue ball was not put down beyond the head string"
await_still || fail "the placed ball did not come to rest"
screenshot placed-anywhere.png
echo "nineball: fouls, ball in hand anywhere after the break's foul and after the next"
INSIDE

run_in_x 1024x768 bash "$scratch/inside-x.sh" "$scratch" "$session"
