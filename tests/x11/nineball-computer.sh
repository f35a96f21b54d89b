#!/usr/bin/env bash
# Nine-ball against the computer in a real X server: the players dialog sets
# player two to the computer at the top level and the game to 九球. The
# person's break only taps the cue ball (no ball hit): a foul, and the
# computer has the cue ball in hand anywhere, as after every foul in
# nine-ball. Nobody is asked about the push-out for it; it puts the cue ball
# down on the cloth itself and strikes (its stroke meets the rack, or it
# pushes out and the person is asked who shoots next).
#   bash tests/x11/nineball-computer.sh <path of deskpool> <scratch folder>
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
start_game nineball-computer
await_table_window

# The players dialog: the opponent, then the game.
open_match_row
xdotool mousemove --window "$panel" 266 52 click 1 # the opponent box
await_still || fail "the opponent list did not come to rest"
xdotool key Down Down Down Down Return              # 电脑·大师
await_still "$boxes" || fail "the players dialog did not come to rest"
choose_in_match_row 200 "Down Down Return" game # 九球
rack_new_match

# Where the table lies: the top of the diamond's widest row is table y 168.
locate_table racked.png 168
echo "nineball-computer: table at $table_x,$table_y"
rack_right=$((rack_width + 120))
[ "$rack_right" -ge 610 ] && [ "$rack_right" -le 620 ] || fail "no nine-ball diamond: the rack ends at table x $rack_right"

# The diamond's front ball (the 1), where the computer's stroke must move it.
front="26x26+$((table_x + 500))+$((table_y + 194))"
convert racked.png -crop "$front" +repage front-racked.png
front_moved() {
    screenshot front-now.png "$front"
    n=$(compare -metric AE -fuzz 5% front-racked.png front-now.png null: 2>&1 | cut -d' ' -f1 || true)
    [ "${n:-0}" -gt 100 ]
}

# The person's break: one step of the meter, and the stroke. The cue ball
# meets no ball.
xdotool windowfocus --sync "$window"
xdotool key Return
await_change racked.png || fail "the meter did not take the tap"
xdotool key Return
foul=$(timeout 120 xdotool search --sync --onlyvisible --name '犯规' | head -n 1)
[ -n "$foul" ] || fail "no foul was called on the break"
await_still || fail "the foul message did not come to rest"
screenshot foul-break.png
# The cue ball is off the cloth, in hand for the computer.
convert empty.png -crop "26x26+$((table_x + 120))+$((table_y + 194))" +repage cue-empty.png
convert foul-break.png -crop "26x26+$((table_x + 120))+$((table_y + 194))" +repage cue-now.png
[ "$(pixels_between cue-empty.png cue-now.png)" -lt 40 ] || fail "the cue ball is still on the cloth"
# Closed with the space bar: the computer's turn begins.
xdotool key space
await 60 no_window_named '犯规' || fail "the foul message stayed"
screenshot in-hand.png

# While the computer places the ball, aims and strikes, frames of the table
# are taken a quarter second apart until its stroke has moved the rack, each
# by a screenshot of its own started in turn (a few at a time), so that a
# slow screenshot on a busy machine does not leave the others behind.
table="772x415+$table_x+$table_y"
convert in-hand.png -crop "$table" +repage frame-0.png
rm -f frames-done
(
    for k in $(seq 1 480); do
        [ -f frames-done ] && break
        while [ "$(jobs -rp | wc -l)" -ge 3 ]; do sleep 0.05; done
        import -window root -crop "$table" +repage "frame-$k.png" &
        sleep 0.25
    done
    wait
) &
capturer=$!
# Its stroke: the rack's front ball leaves its place, or, when the computer
# pushed out, the person is asked who shoots next.
pushed_out=0
computer_struck() {
    front_moved && return 0
    no_window_named '推杆' && return 1
    pushed_out=1
}
struck=0
await 120 computer_struck && struck=1
touch frames-done
wait "$capturer"
[ "$struck" = 1 ] || fail "the computer never struck"
screenshot after-stroke.png
[ "$pushed_out" = 1 ] && echo "nineball-computer: the computer pushed out; the person is asked"

# The first frame that shows the cue ball shows it put down wholly on the
# cloth (its centre inside the cushions' noses, 49 to 723 across and 49 to
# 365 down). The route line drawn from it is
# thin; an erosion of what differs from the table in hand leaves the ball.
convert frame-0.png -crop 26x26+500+194 +repage front-0.png
placed_at=""
for k in $(seq 1 480); do
    [ -f "frame-$k.png" ] || break
    convert "frame-$k.png" -crop 26x26+500+194 +repage front-k.png
    n=$(compare -metric AE -fuzz 5% front-0.png front-k.png null: 2>&1 | cut -d' ' -f1 || true)
    [ "${n:-0}" -gt 100 ] && break
    blob=$(convert frame-0.png "frame-$k.png" -compose difference -composite -threshold 12% \
        -morphology Erode Square:3 -format '%@' info:)
    if [[ "$blob" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] &&
        [ "${BASH_REMATCH[1]}" -ge 14 ] && [ "${BASH_REMATCH[1]}" -le 30 ] &&
        [ "${BASH_REMATCH[2]}" -ge 14 ] && [ "${BASH_REMATCH[2]}" -le 30 ]; then
        placed_at="$((BASH_REMATCH[3] + BASH_REMATCH[1] / 2)),$((BASH_REMATCH[4] + BASH_REMATCH[2] / 2))"
        cp "frame-$k.png" placed.png
        break
    fi
done
[ -n "$placed_at" ] || fail "no frame shows the cue ball put down before the stroke"
echo "nineball-computer: the computer put the cue ball at table $placed_at"
placed_x=${placed_at%,*} placed_y=${placed_at#*,}
[ "$placed_x" -ge 47 ] && [ "$placed_x" -le 725 ] && [ "$placed_y" -ge 47 ] && [ "$placed_y" -le 367 ] ||
    fail "the cue ball went down off the cloth (table $placed_at)"

kill -0 "$pid" 2>/dev/null || fail "the game ended"
echo "nineball-computer: a foul, ball in hand on the cloth, and the computer's stroke"
INSIDE

run_in_x 1024x768 bash "$scratch/inside-x.sh" "$scratch" "$session"
