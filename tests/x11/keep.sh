#!/usr/bin/env bash
# Closing the window in the middle of a match loses nothing: a match is racked,
# a stroke played and the aim turned, and the window closed by its close
# button. The next start asks 继续上次的比赛?; 是 brings back the same table
# and score panel, pixel for pixel. Closed again, the next start's 否 leaves the
# table empty, and the start after that asks nothing.
#   bash tests/x11/keep.sh <path of deskpool> <scratch folder>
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
kept=Kept/LastMatch.kept

# Clicks the close button of the painted caption and waits for the game to end.
close_window() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + WIDTH - 25 + 9)) $((Y + 5 + 9)) click 1
    await 60 eval '! kill -0 "$pid" 2>/dev/null' || fail "the close button did not close the window"
    wait "$pid" 2>/dev/null
}
# The table and the score panel of the window on the screen now, into a file.
shoot_table() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    convert still.png -crop "772x490+$((X + dx))+$((Y + dy))" +repage "$1"
}
question_up() { [ -n "$(xdotool search --onlyvisible --name '^上次的比赛$' 2>/dev/null)" ]; }
# Answers the question with a key, once it stands on the screen.
answer_question() {
    local box
    await 60 question_up || fail "no question 继续上次的比赛? at the start"
    box=$(xdotool search --onlyvisible --name '^上次的比赛$' | head -n 1)
    await_still || fail "the question did not come to rest"
    cp still.png "question-$1.png"
    xdotool windowfocus --sync "$box" 2>/dev/null || xdotool windowfocus "$box"
    xdotool key --clearmodifiers "$1"
    await 60 eval '! question_up' || fail "the question did not close"
}

start_game keep
await_table_window
open_players_dialog
rack_new_match
locate_table racked.png
dx=$((table_x - X)) dy=$((table_y - Y))

# A stroke pulled back with the mouse from the rack's apex (the meter at 80).
aim_at 513 207
pull_back 513 207 80
await_still || fail "the meter did not come to rest"
cp still.png meter.png
xdotool mouseup 1
await_stroke meter.png
# A message of the rules, if the stroke brought one, is answered.
if [ -n "$(xdotool search --onlyvisible --name '.' 2>/dev/null | grep -vx "$window")" ]; then
    xdotool key Escape
    await_still || fail "the table did not come to rest after the message"
fi
# The aim turned: the route line is part of the table that must come back.
xdotool windowfocus --sync "$window"
xdotool key Up Up
await_still || fail "the table did not come to rest after aiming"
shoot_table before.png
convert racked.png -crop "772x490+$table_x+$table_y" +repage racked-table.png
differ=$(compare -metric AE before.png racked-table.png null: 2>&1 | cut -d' ' -f1)
[ "${differ:-0}" -gt 100 ] || fail "the stroke changed nothing on the table"

close_window
[ -s "$kept" ] || fail "no match was kept in $kept"

# Continued: the same table.
start_game keep
window=$(timeout 60 xdotool search --sync --name '桌面台球' | head -n 1)
[ -n "$window" ] || fail "no window at the second start"
answer_question Return
await_still || fail "the continued table did not come to rest"
shoot_table continued.png
differ=$(compare -metric AE before.png continued.png null: 2>&1 | cut -d' ' -f1)
[ "$differ" = 0 ] || fail "the continued table differs from the one closed in $differ pixels"
[ ! -e "$kept" ] || fail "the kept match is still there after it was continued"
close_window
[ -s "$kept" ] || fail "the continued match was not kept again"

# Afresh: the question's 否 (Esc) leaves the empty table and discards the kept match.
start_game keep
window=$(timeout 60 xdotool search --sync --name '桌面台球' | head -n 1)
answer_question Escape
await_still || fail "the window did not come to rest"
cp still.png afresh-screen.png
[ ! -e "$kept" ] || fail "the kept match was not discarded"
racked_now=$(differ empty.png afresh-screen.png 772 415 "$table_x" "$table_y")
[ "${racked_now:-1}" = 0 ] || fail "starting afresh left $racked_now pixels of a table behind"
close_window

# Nothing kept: no question.
start_game keep
window=$(timeout 60 xdotool search --sync --name '桌面台球' | head -n 1)
await_still || fail "the window did not come to rest"
question_up && fail "a question without a kept match"
echo "keep: kept on close, continued pixel for pixel, discarded on 否, no question afterwards"
INSIDE

run_in_x 1280x1024 bash "$scratch/inside-x.sh" "$scratch" "$session"
