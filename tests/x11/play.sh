#!/usr/bin/env bash
# A stroke in a real X server: a new match from the players dialog, Enter held
# down while the meter fills (the server's auto-repeat), let go, Enter again.
# Screenshots must show the rack on the table, the cue ball gone from its
# place and the rack broken after the shot, and a changed score panel (the
# marker or the digits); the game must still be running.
#   bash tests/x11/play.sh <path of deskpool> <scratch folder>
set -euo pipefail
game=${1:?path of deskpool}
scratch=${2:?scratch folder}
session="$(dirname "$0")/session.bash"
source "$session"
prepare_scratch "$game" "$scratch"

cat >"$scratch/inside-x.sh" <<'INSIDE'
set -uo pipefail
cd "$1"
source "$2"
start_game play
await_table_window

# A new match: Ctrl+N opens the players dialog, its OK button racks.
open_players_dialog
xdotool mousemove --window "$panel" 366 27 click 1 # 确定
sleep 1
import -window root racked.png

locate_table racked.png
echo "play: rack at $rack_box, table at $table_x,$table_y"
[ "$rack_width" -gt 400 ] || fail "the rack is not on the table ($rack_box)"

# Enter held: the server repeats it, every repeat one step of the meter.
xdotool windowfocus --sync "$window"
xdotool keydown Return
sleep 3
xdotool keyup Return
sleep 0.3
import -window root meter.png
xdotool key Return
sleep 0.5
import -window root rolling.png
sleep 6
import -window root after.png
kill -0 "$pid" 2>/dev/null || fail "the game ended during the shot"

meter=$(differ racked.png meter.png 194 13 $((table_x + 574)) $((table_y + 443)) 5%)
cue=$(differ racked.png after.png 26 26 $((table_x + 120)) $((table_y + 194)) 5%)
apex=$(differ racked.png after.png 26 26 $((table_x + 500)) $((table_y + 194)) 5%)
panel_changed=$(differ racked.png after.png 490 70 $((table_x - 2)) $((table_y + 420)) 5%)
moving=$(differ rolling.png after.png 772 415 "$table_x" "$table_y" 5%)
echo "play: meter $meter, cue ball place $cue, apex place $apex, panel $panel_changed, rolling vs rest $moving"
[ "${meter:-0}" -gt 100 ] || fail "the held Enter did not fill the meter"
[ "${cue:-0}" -gt 100 ] || fail "the cue ball did not leave its place"
[ "${apex:-0}" -gt 100 ] || fail "the rack was not broken"
[ "${panel_changed:-0}" -gt 50 ] || fail "the score panel did not change"
[ "${moving:-0}" -gt 100 ] || fail "no animation: the table half a second in is the table at rest"

# Still answering: an arrow key turns the aim and redraws the route line.
import -window root before-turn.png
xdotool key Up
sleep 0.5
import -window root after-turn.png
turned=$(differ before-turn.png after-turn.png 772 415 "$table_x" "$table_y" 5%)
[ "${turned:-0}" -gt 20 ] || fail "the window no longer answers the keys"
echo "play: stroke played, table and panel changed, window still answering"
INSIDE

timeout 180 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$scratch/inside-x.sh" "$scratch" "$session"
