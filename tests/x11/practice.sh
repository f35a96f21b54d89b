#!/usr/bin/env bash
# The practice table in a real X server: 练习模式 by its shortcut, ball 1
# dragged with the mouse to an open place (its rack place shows the cloth, the
# new place the ball), a drop onto another ball refused (the ball goes back),
# then a stroke and "again" (the A key) bring back the table as it was.
#   bash tests/x11/practice.sh <path of deskpool> <scratch folder>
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
start_game practice
await_table_window

xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+p
await_change empty.png || fail "Ctrl+P racked nothing"
await_still || fail "the practice table did not come to rest"
cp still.png racked.png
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
await_change racked.png || fail "the drag changed nothing"
await_still || fail "the table did not come to rest after the drag"
cp still.png dragged.png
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
await_still || fail "the table did not come to rest after the refused drop"
cp still.png refused.png
back=$(differ dragged.png refused.png 772 415 "$table_x" "$table_y")
[ "${back:-1}" -eq 0 ] || fail "a drop onto another ball changed the table ($back pixels)"

# A stroke, then "again".
xdotool windowfocus --sync "$window"
xdotool key Up
await_change refused.png || fail "the aiming key changed nothing"
await_still || fail "the table did not come to rest after the aiming key"
# The stroke: the pointer aims at ball 1's empty place at the rack's front
# (on a ball it would reach for the ball), pulls back to a meter of 50 and
# lets go, the pointer then off the table.
aim_at 513 207
cp still.png layout.png
pull_stroke 513 207 50
away
await_stroke layout.png
cp still.png shot.png
moved=$(differ layout.png shot.png 772 415 "$table_x" "$table_y")
[ "${moved:-0}" -gt 100 ] || fail "the stroke did not move the balls"
xdotool key a
await_change shot.png || fail "again changed nothing"
await_still || fail "the table did not come to rest after again"
cp still.png again.png
again=$(differ layout.png again.png 772 415 "$table_x" "$table_y")
[ "${again:-1}" -eq 0 ] || fail "again did not bring back the layout ($again pixels differ)"
kill -0 "$pid" 2>/dev/null || fail "the game ended"
echo "practice: ball dragged, refused drop put back, again brought back the layout"
INSIDE

run_in_x 1280x1024 bash "$scratch/inside-x.sh" "$scratch" "$session"
