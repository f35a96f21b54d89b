#!/usr/bin/env bash
# Take-back in a real X server: a new match, the aim turned (route line on the
# table), a stroke from the held Enter; Ctrl+Z must bring back the table on
# screen exactly as it was before the stroke, route line included, and Ctrl+Y
# the table after it. Then Ctrl+R replays the stroke and leaves the table as
# it was after it.
#   bash tests/x11/takeback.sh <path of deskpool> <scratch folder>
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
start_game takeback
await_table_window

open_players_dialog
rack_new_match
locate_table racked.png
# The pointer stays off the table.
xdotool mousemove $((X + 5)) $((Y + HEIGHT - 5))

xdotool windowfocus --sync "$window"
xdotool key Up
await_change racked.png "772x415+$table_x+$table_y" || fail "no route line after the aiming key"
await_still || fail "the table did not come to rest after the aiming key"
cp still.png before.png
turned=$(differ racked.png before.png 772 415 "$table_x" "$table_y")
[ "${turned:-0}" -gt 20 ] || fail "no route line after the aiming key"
# The stroke: the pointer aims at the rack's apex, pulls back to a meter of
# 60 and lets go; the table before it is the one aimed.
aim_at 513 207
cp still.png before.png
pull_stroke 513 207 60
xdotool mousemove $((X + 5)) $((Y + HEIGHT - 5))
await_stroke before.png
cp still.png after.png
moved=$(differ before.png after.png 772 415 "$table_x" "$table_y")
[ "${moved:-0}" -gt 100 ] || fail "the stroke did not move the balls"

xdotool key ctrl+z
await_change after.png "772x415+$table_x+$table_y" || fail "Ctrl+Z changed nothing"
await_still || fail "the table did not come to rest after Ctrl+Z"
cp still.png undone.png
back=$(differ before.png undone.png 772 415 "$table_x" "$table_y")
echo "takeback: stroke moved $moved pixels, after Ctrl+Z $back differ from before the stroke"
[ "${back:-1}" -eq 0 ] || fail "Ctrl+Z did not bring back the table as it was ($back pixels differ)"

xdotool key ctrl+y
await_change undone.png "772x415+$table_x+$table_y" || fail "Ctrl+Y changed nothing"
await_still || fail "the table did not come to rest after Ctrl+Y"
cp still.png redone.png
forward=$(differ after.png redone.png 772 415 "$table_x" "$table_y")
[ "${forward:-1}" -eq 0 ] || fail "Ctrl+Y did not bring back the table after the stroke ($forward pixels differ)"

# A replay shows the stroke again and then leaves the table after it.
xdotool key ctrl+r
replay_shown() {
    import -window root replaying.png
    replaying=$(differ after.png replaying.png 772 415 "$table_x" "$table_y")
    [ "${replaying:-0}" -gt 100 ]
}
await 60 replay_shown || fail "the replay did not show the table before the stroke"
# It ends on the table after the stroke (the shot's last step, then the table
# put back as it was).
await 120 table_shows after.png
import -window root replayed.png
left=$(differ after.png replayed.png 772 415 "$table_x" "$table_y")
[ "${left:-1}" -eq 0 ] || fail "the replay did not leave the table after the stroke ($left pixels differ)"
kill -0 "$pid" 2>/dev/null || fail "the game ended"
echo "takeback: Ctrl+Z, Ctrl+Y and the replay showed the tables before and after the stroke"
INSIDE

run_in_x 1280x1024 bash "$scratch/inside-x.sh" "$scratch" "$session"
