#!/usr/bin/env bash
# A draw shot on the real table in a real X server: the players dialog chooses
# 真实球台 and the match is stored (a match file that names the real table);
# the stored match is changed to the cue ball and ball 1 on a straight line
# into a corner pocket and loaded again; the pointer on the pocket aims, a
# click low on the cue tip's picture chooses draw (the route line then shows
# the cue ball coming back), and the mouse pulls back to a strength of 40 and
# strikes.
# Ball 1 drops and the cue ball comes back along its line toward where it
# started, which the screenshots before and after show.
#   bash tests/x11/drawshot.sh <path of deskpool> <scratch folder>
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
start_game drawshot
await_table_window

# The players dialog: 真实球台 in the table box of the row 比赛.
open_match_row
choose_in_match_row 120 "Down Return" table # 真实球台
rack_new_match
locate_table racked.png
echo "drawshot: table at $table_x,$table_y"

# Stored, the match is a match file of the real table.
dialog ctrl+s '存储进度'
# The copy keeps its Score beside itself (its folder can be written).
stored=Score/Ball_Game.Gsv
[ -f "$stored" ] || fail "the match was not stored in $stored"
[ "$(sed -n '1{s/\r$//;p}' "$stored")" = '#DESKPOOL-MATCH 1' ] || fail "the stored match is not a match file"
[ "$(sed -n '2{s/\r$//;p}' "$stored")" = 'table=1' ] || fail "the stored match is not on the real table"
[ "$(wc -l <"$stored")" -eq 144 ] || fail "the stored match has $(wc -l <"$stored") lines"

# The same match laid out for a straight draw: the cue ball's centre at table
# 512,289 and ball 1's at 572,309, on the line from the cue ball into the
# bottom right pocket (its mouth at 722,359 for a ball's centre); ball 2 out
# of the way at 150,330, the other balls down (13 potted). Struck with draw,
# the cue ball comes back along that line past where it stood, toward the
# left cushion; a stroke without spin would leave it where it met ball 1,
# and ball 1 drops, so nothing comes back to push the cue ball.
lay_out_and_load 512 289 572 309
away() { xdotool mousemove $((X + 5)) $((Y + HEIGHT - 5)); }

read -r start_x start_y < <(cue_ball_at loaded.png) || fail "no cue ball found on the loaded table"
echo "drawshot: cue ball loaded at $start_x,$start_y"
[ "$((start_x - 512))" -ge -5 ] && [ "$((start_x - 512))" -le 5 ] &&
    [ "$((start_y - 289))" -ge -5 ] && [ "$((start_y - 289))" -le 5 ] ||
    fail "the loaded cue ball is not at 512,289"
[ "$(differ empty.png loaded.png 26 26 $((table_x + 559)) $((table_y + 296)) 5%)" -gt 200 ] ||
    fail "ball 1 is not at 572,309"

# Aim: the pointer on the pocket's mouth, beyond ball 1 on the same line,
# turns the aim toward it (far off, a pixel of the pointer is a small angle).
xdotool mousemove $((table_x + 722)) $((table_y + 359))
await_change loaded.png "772x415+$table_x+$table_y" || fail "the pointer did not turn the aim"
away
await_still || fail "the table did not come to rest after aiming"
cp still.png aimed.png

# Draw. The tip's picture lies right of the route-length box (at table
# 741,459, 31 x 31 pixels); its red dot is at the ball's centre now. A click
# 10 pixels below the dot (the ball's radius is 15) asks for more than half a
# radius of draw, and the tip stops at half a radius: 7 or 8 pixels below.
tip_area="51x51+$((table_x + 731))+$((table_y + 449))"
tip_dot_at() {
    local box
    box=$(convert "$1" -crop "$tip_area" +repage -fuzz 25% -fill black +opaque 'rgb(210,20,20)' -format '%@' info:)
    [[ "$box" =~ ^([1-7])x([1-7])\+([0-9]+)\+([0-9]+)$ ]] || return 1
    echo "$((table_x + 731 + BASH_REMATCH[3] + BASH_REMATCH[1] / 2)) $((table_y + 449 + BASH_REMATCH[4] + BASH_REMATCH[2] / 2))"
}
read -r centre_x centre_y < <(tip_dot_at aimed.png) || fail "no red dot on the tip's picture before the click"
xdotool mousemove "$centre_x" $((centre_y + 10)) click 1
away
await_change aimed.png "$tip_area" || fail "a click on the tip's picture did not move the tip"
await_still || fail "the window did not come to rest after the tip"
cp still.png tipped.png
read -r dot_x dot_y < <(tip_dot_at tipped.png) || fail "no red dot on the tip's picture after the click"
echo "drawshot: tip dot from $centre_x,$centre_y to $dot_x,$dot_y"
[ "$((dot_x - centre_x))" -ge -1 ] && [ "$((dot_x - centre_x))" -le 1 ] &&
    [ "$((dot_y - centre_y))" -ge 7 ] && [ "$((dot_y - centre_y))" -le 8 ] ||
    fail "the tip is not half a radius below the centre"
# The route line shows the draw: after ball 1 the cue ball's short yellow
# line now runs back toward where it stands (a middle strength while the
# meter is empty), where it ran on past ball 1's place before. The box
# lies between the cue ball and the place where it meets ball 1.
yellow_back() {
    convert "$1" -crop "20x12+$((table_x + 525))+$((table_y + 292))" +repage \
        -fuzz 30% -fill black +opaque 'rgb(255,236,120)' -colorspace gray -threshold 10% \
        -format '%[fx:round(mean * w * h)]' info:
}
before=$(yellow_back aimed.png)
after=$(yellow_back tipped.png)
echo "drawshot: yellow route pixels between the balls: $before before the tip, $after after"
[ "$before" -le 3 ] && [ "$after" -ge 12 ] || fail "the route line does not show the cue ball coming back"

# Strength: the mouse's pull-back stroke, which gives one even step of the
# meter for every 2 pixels pulled back against the aim, so the strength is
# exact whatever the pace of the machine. The press is on the aim's own
# point (the pocket's mouth), so the pointer there turns nothing; a pull of
# 41 pixels back along the line gives a bar of 40: from about 25 down the draw has worn off
# before the cue ball reaches ball 1, and from about 50 up it comes back as
# far as the cushion. Letting go strikes.
meter="200x13+$((table_x + 570))+$((table_y + 443))"
convert tipped.png -crop "$meter" +repage meter-empty.png
bar_length() {
    local box
    box=$(convert meter-empty.png "$1" -compose difference -composite -threshold 5% -format '%@' info: 2>/dev/null)
    [[ "$box" =~ ^([0-9]+)x ]] && echo "${BASH_REMATCH[1]}" || echo 0
}
bar_at_40() {
    screenshot meter-now.png "$meter"
    bar=$(bar_length meter-now.png)
    [ "$bar" -ge 39 ] && [ "$bar" -le 41 ]
}
aim_at 722 359
[ "$(differ tipped.png still.png 772 415 "$table_x" "$table_y")" = 0 ] ||
    fail "the pointer on the aim's point turned the aim"
pull_back 722 359 40 512 289
await 60 bar_at_40 || { xdotool mouseup 1; fail "the pull did not set the bar to 40 (it shows $bar)"; }
echo "drawshot: the bar at $bar"
screenshot pulled.png
xdotool mouseup 1
away
await_stroke pulled.png
cp still.png after.png
kill -0 "$pid" 2>/dev/null || fail "the game ended during the shot"

read -r end_x end_y < <(cue_ball_at after.png) || fail "no cue ball found after the shot"
back_x=$((start_x - end_x)) back_y=$((start_y - end_y))
echo "drawshot: cue ball from $start_x,$start_y to $end_x,$end_y"
# Ball 1 dropped: its place shows the cloth again (a route line may cross it).
[ "$(differ empty.png after.png 26 26 $((table_x + 559)) $((table_y + 296)) 10%)" -lt 100 ] ||
    fail "ball 1 did not drop"
# Back from where it met ball 1 (its centre then at 547,301) past its start,
# along the line it was struck on (a third as much in y as in x). A stroke
# without spin would have stopped it there, a follow run it on.
[ "$back_x" -ge 20 ] || fail "the cue ball did not come back (it ended at $end_x,$end_y)"
[ "$((3 * back_y - back_x))" -ge -36 ] && [ "$((3 * back_y - back_x))" -le 36 ] ||
    fail "the cue ball left its line (it ended at $end_x,$end_y)"
echo "drawshot: the draw brought the cue ball back $((547 - end_x)) pixels (in x) from ball 1, $back_x behind its start"
INSIDE

run_in_x 1280x1024 bash "$scratch/inside-x.sh" "$scratch" "$session"
