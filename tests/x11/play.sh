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
session="$(cd "$(dirname "$0")" && pwd)/session.bash"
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
rack_new_match

locate_table racked.png
echo "play: rack at $rack_box, table at $table_x,$table_y"
[ "$rack_width" -gt 400 ] || fail "the rack is not on the table ($rack_box)"

# The pointer on the rack's apex aims; pressed there and pulled back 195
# pixels, the meter shows full strength (97 on its number); letting go
# strikes. Screenshots of the table follow one another as fast as they can
# be taken while the balls roll, so that one of them catches the balls on
# their way (unless the shot is drawn in one go).
aim_at 513 207
pull_back 513 207 194
await_still || fail "the meter did not come to rest"
cp still.png meter.png
convert meter.png -crop "772x415+$table_x+$table_y" +repage frame-0.png
xdotool mouseup 1
frames=0
for frame in $(seq 1 200); do
    screenshot "frame-$frame.png" "772x415+$table_x+$table_y"
    frames=$frame
    # The first few back to back; then on until the balls are at rest.
    [ "$frame" -gt 6 ] || continue
    [ "$(pixels_between "frame-$((frame - 1)).png" "frame-$frame.png")" = 0 ] &&
        [ "$(pixels_between frame-0.png "frame-$frame.png")" != 0 ] && break
done
await_stroke meter.png
cp still.png after.png
convert after.png -crop "772x415+$table_x+$table_y" +repage after-table.png
kill -0 "$pid" 2>/dev/null || fail "the game ended during the shot"

meter=$(differ racked.png meter.png 194 13 $((table_x + 574)) $((table_y + 443)) 5%)
cue=$(differ racked.png after.png 26 26 $((table_x + 120)) $((table_y + 194)) 5%)
apex=$(differ racked.png after.png 26 26 $((table_x + 500)) $((table_y + 194)) 5%)
panel_changed=$(differ racked.png after.png 490 70 $((table_x - 2)) $((table_y + 420)) 5%)
# The most a screenshot taken after the stroke differs from both the table
# before it and the table at rest: the balls seen on their way.
moving=0
for frame in $(seq 1 "$frames"); do
    from_rest=$(compare -metric AE -fuzz 5% "frame-$frame.png" after-table.png null: 2>&1 | cut -d' ' -f1 || true)
    from_start=$(compare -metric AE -fuzz 5% "frame-$frame.png" frame-0.png null: 2>&1 | cut -d' ' -f1 || true)
    [ "$from_rest" -lt "$from_start" ] && between=$from_rest || between=$from_start
    [ "$between" -gt "$moving" ] && moving=$between
done
echo "play: meter $meter, cue ball place $cue, apex place $apex, panel $panel_changed, rolling vs rest $moving"
[ "${meter:-0}" -gt 100 ] || fail "the held Enter did not fill the meter"
[ "${cue:-0}" -gt 100 ] || fail "the cue ball did not leave its place"
[ "${apex:-0}" -gt 100 ] || fail "the rack was not broken"
[ "${panel_changed:-0}" -gt 50 ] || fail "the score panel did not change"
[ "${moving:-0}" -gt 100 ] || fail "no animation: the first table after the stroke is the table at rest"

# Still answering: an arrow key turns the aim and redraws the route line.
xdotool key Up
await_change after.png "772x415+$table_x+$table_y" || fail "the window no longer answers the keys"
await_still || fail "the table did not come to rest after the aiming key"
turned=$(differ after.png still.png 772 415 "$table_x" "$table_y" 5%)
[ "${turned:-0}" -gt 20 ] || fail "the window no longer answers the keys"
echo "play: stroke played, table and panel changed, window still answering"
INSIDE

run_in_x 1280x1024 bash "$scratch/inside-x.sh" "$scratch" "$session"
