#!/usr/bin/env bash
# The practice table in a real X server: 练习模式 by its shortcut, ball 1
# dragged with the mouse to an open place (its rack place shows the cloth, the
# new place the ball), a drop onto another ball refused (the ball goes back),
# then a stroke and "again" (the A key) bring back the table as it was.
#   bash tests/x11/practice.sh <path of deskpool> <scratch folder>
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
start_game practice
await_table_window

xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+p
sleep 1
import -window root racked.png
locate_table racked.png
away() { xdotool mousemove $((X + 5)) $((Y + HEIGHT - 5)); }

# Ball 1 (its square at 500,194) by its centre to an open place.
xdotool mousemove $((table_x + 513)) $((table_y + 207)) mousedown 1
for step in 1 2 3 4 5; do
    xdotool mousemove $((table_x + 513 - 20 * step)) $((table_y + 207 + 20 * step))
    sleep 0.05
done
xdotool mouseup 1
away
sleep 0.5
import -window root dragged.png
left=$(differ empty.png dragged.png 20 26 $((table_x + 500)) $((table_y + 194)))
arrived=$(differ empty.png dragged.png 26 26 $((table_x + 400)) $((table_y + 294)))
echo "practice: rack place differs from the cloth by $left pixels, new place by $arrived"
[ "${left:-1}" -eq 0 ] || fail "ball 1 did not leave its place"
[ "${arrived:-0}" -gt 100 ] || fail "ball 1 is not at its new place"

# Onto ball 5: refused, the ball goes back.
xdotool mousemove $((table_x + 413)) $((table_y + 307)) mousedown 1
xdotool mousemove $((table_x + 480)) $((table_y + 250))
sleep 0.05
xdotool mousemove $((table_x + 558)) $((table_y + 207))
sleep 0.05
xdotool mouseup 1
away
sleep 0.5
import -window root refused.png
back=$(differ dragged.png refused.png 772 415 "$table_x" "$table_y")
[ "${back:-1}" -eq 0 ] || fail "a drop onto another ball changed the table ($back pixels)"

# A stroke, then "again".
xdotool windowfocus --sync "$window"
xdotool key Up
sleep 0.5
import -window root layout.png
xdotool keydown Return
sleep 1
xdotool keyup Return
sleep 0.3
xdotool key Return
sleep 6
import -window root shot.png
moved=$(differ layout.png shot.png 772 415 "$table_x" "$table_y")
[ "${moved:-0}" -gt 100 ] || fail "the stroke did not move the balls"
xdotool key a
sleep 0.5
import -window root again.png
again=$(differ layout.png again.png 772 415 "$table_x" "$table_y")
[ "${again:-1}" -eq 0 ] || fail "again did not bring back the layout ($again pixels differ)"
kill -0 "$pid" 2>/dev/null || fail "the game ended"
echo "practice: ball dragged, refused drop put back, again brought back the layout"
INSIDE

timeout 200 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$scratch/inside-x.sh" "$scratch" "$session"
