#!/usr/bin/env bash
# Two copies of the game in one X server, each in a folder of its own, play a
# network match over 127.0.0.1: one hosts and one joins from the command
# line. Strokes are typed into the window whose player is at the table; the
# other window shows the route line turning and takes no keys. After several
# shots both tables look the same to the pixel, and the matches stored on the
# two machines (and their shot logs) are the same to the byte. Closing one
# window tells the other.
#   bash tests/x11/network.sh <path of deskpool> <scratch folder>
set -euo pipefail
game=${1:?path of deskpool}
scratch=${2:?scratch folder}
session="$(cd "$(dirname "$0")" && pwd)/session.bash"
source "$session"
rm -rf "$scratch"
prepare_scratch "$game" "$scratch/host"
prepare_scratch "$game" "$scratch/guest"

cat >"$scratch/inside-x.sh" <<'INSIDE'
set -uo pipefail
cd "$1"
source "$2"
test_name=network
unset QT_QPA_PLATFORM
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null' EXIT
fail() {
    echo "network: $*" >&2
    for side in host guest; do echo "--- $side" >&2; cat "$side/game.log" >&2; done
    exit 1
}
start() { # side, arguments...
    local side=$1
    shift
    (cd "$side" && HOME="$PWD/home" XDG_DATA_HOME="$PWD/home/.local/share" exec ./deskpool "$@" >game.log 2>&1) &
    pids+=($!)
}
# Table windows have a caption with a leading space; message boxes have none.
windows_named() { # exact name
    local w
    for w in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
        [ "$(xdotool getwindowname "$w")" = "$1" ] && echo "$w"
    done
}
table_windows() { windows_named " 蓝鲸碧波—桌面台球"; }
boxes() { windows_named "蓝鲸碧波—桌面台球"; }
network_notices() { windows_named "网络游戏"; }
# One screenshot of the screen gives both client areas (the table, the panel
# and the status bar); the windows stand side by side.
host_at=+10+48
guest_at=+830+48
shoot() { # name: writes name-host.png and name-guest.png
    import -window root "$1.png"
    convert "$1.png" -crop "778x520$host_at" +repage "$1-host.png"
    convert "$1.png" -crop "778x520$guest_at" +repage "$1-guest.png"
}
same() { # file file: the number of differing pixels
    compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1
}
# Player one's row carries the yellow marker while they are at the table.
shooter_is_host() {
    local colour
    colour=$(convert now.png -crop 1x1+30+489 +repage -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:)
    [ "$colour" = "255,220,40" ]
}

# A free port on the loopback.
port=$((20000 + RANDOM % 30000))
while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((port + 1)); done

start host --host "$port" --code 246810 --name 甲
await 60 eval '[ -n "$(table_windows)" ]'
host_window=$(table_windows)
[ -n "$host_window" ] || fail "the host's window did not appear"
await 60 eval '[ -n "$(network_notices)" ]' || fail "the host shows no waiting notice"

start guest --join "127.0.0.1:$port" --code 246810 --name 乙
await 60 eval '[ "$(table_windows | wc -l)" = 2 ]'
guest_window=$(table_windows | grep -vx "$host_window")
[ -n "$guest_window" ] || fail "the guest's window did not appear"
await 60 eval '[ -z "$(network_notices)" ]' || fail "the host still waits: the guest did not join"
xdotool windowmove --sync "$host_window" 0 0
xdotool windowmove --sync "$guest_window" 820 0
await_still || fail "the two windows did not come to rest"
shoot start
[ "$(same start-host.png start-guest.png)" = 0 ] || fail "the two tables differ before the first shot"
shoot now
shooter_is_host || fail "player one (the host) is not at the table to break"

# Waits until both tables have come to rest, answering the messages of the rules.
settle() {
    local quiet=0 deadline=$((SECONDS + 240))
    rm -f last-host.png last-guest.png
    while [ "$SECONDS" -lt "$deadline" ]; do
        for box in $(boxes); do
            xdotool windowfocus --sync "$box" key Return 2>/dev/null
            quiet=0
        done
        shoot now
        if [ -f last-host.png ] && [ "$(same now-host.png last-host.png)" = 0 ] &&
            [ "$(same now-guest.png last-guest.png)" = 0 ]; then
            quiet=$((quiet + 1))
            [ "$quiet" -ge 2 ] && return 0
        else
            quiet=0
        fi
        cp now-host.png last-host.png
        cp now-guest.png last-guest.png
        sleep 0.2
    done
    fail "the tables did not come to rest"
}

shots=5
for shot in $(seq "$shots"); do
    if shooter_is_host; then
        at=$host_window watcher=$guest_window side=host other=guest
    else
        at=$guest_window watcher=$host_window side=guest other=host
    fi
    # The window whose player is not at the table takes no keys.
    xdotool windowfocus --sync "$watcher" key Up Up
    await_still || fail "shot $shot: the tables did not come to rest"
    shoot idle
    [ "$(same now-$other.png idle-$other.png)" = 0 ] || fail "shot $shot: the watching window took the arrow keys"
    # Aim: the other window shows the line turning.
    xdotool windowfocus --sync "$at" key Up Up Left
    aim_shown() {
        shoot aimed
        [ "$(same idle-$other.png aimed-$other.png)" != 0 ] && [ "$(same aimed-host.png aimed-guest.png)" = 0 ]
    }
    await 60 aim_shown
    [ "$(same idle-$other.png aimed-$other.png)" != 0 ] || fail "shot $shot: the watching window did not show the aim"
    [ "$(same aimed-host.png aimed-guest.png)" = 0 ] || fail "shot $shot: the two route lines differ"
    # The stroke with the mouse, at an exact strength whatever the pace of
    # the machine: the pointer aims 150 pixels from the cue ball toward the
    # middle of the table (along it when the cue ball is near the middle), is
    # pressed there, pulled back and let go.
    [ "$side" = host ] && table_x=12 || table_x=832
    table_y=49
    read -r cue_x cue_y < <(cue_ball_at aimed.png) || fail "shot $shot: no cue ball on the $side's table"
    read -r aim_x aim_y < <(awk -v x="$cue_x" -v y="$cue_y" 'BEGIN {
        dx = 386 - x; dy = 207 - y; l = sqrt(dx * dx + dy * dy)
        if (l < 60) { dx = x < 386 ? 1 : -1; dy = 0; l = 1 }
        print int(x + 150 * dx / l), int(y + 150 * dy / l) }')
    echo "network: shot $shot: cue ball at $cue_x,$cue_y, aimed at $aim_x,$aim_y"
    aim_at "$aim_x" "$aim_y"
    pull_back "$aim_x" "$aim_y" $((60 + 40 * (shot % 2))) "$cue_x" "$cue_y"
    await_still || fail "shot $shot: the meter did not come to rest"
    cp still.png held.png
    xdotool mouseup 1
    await_change held.png || fail "shot $shot: the stroke was not taken"
    settle
    differ=$(same now-host.png now-guest.png)
    echo "network: shot $shot by the $side, $differ pixels differ"
    [ "$differ" = 0 ] || fail "shot $shot: the two tables differ in $differ pixels"
done
[ "$(same start-host.png now-host.png)" != 0 ] || fail "the shots changed nothing on the table"

# Store on both sides: Ctrl+S, then OK in the players dialog.
for window in "$host_window" "$guest_window"; do
    xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+s
    panel=$(timeout 60 xdotool search --sync --onlyvisible --name '存储进度' | head -n 1)
    [ -n "$panel" ] || fail "the store dialog did not open"
    xdotool mousemove --window "$panel" 366 27 click 1
    await 60 no_window_named '存储进度' || fail "the store dialog did not close"
done
for side in host guest; do
    await 60 test -f "$side/Score/Ball_Game.Gsv" -a -f "$side/Score/Ball_Game.Gsl" || fail "the $side stored no match"
done
cmp host/Score/Ball_Game.Gsv guest/Score/Ball_Game.Gsv || fail "the stored matches differ"
# The shot logs kept beside them too: every stroke and placement on both.
cmp host/Score/Ball_Game.Gsl guest/Score/Ball_Game.Gsl || fail "the stored shot logs differ"

# The guest closes its window (its caption's close button): the host hears of
# it and plays on alone.
xdotool mousemove $((820 + 798 - 16)) 14 click 1
await 60 eval '[ -n "$(network_notices)" ]'
[ -n "$(network_notices)" ] || fail "the host was not told that the guest left"
[ "$(table_windows)" = "$host_window" ] || fail "the guest's window did not close"
kill -0 "${pids[0]}" 2>/dev/null || fail "the host ended"
echo "network: $shots shots alike on both tables, stored matches alike, the host told of the guest's leaving"
INSIDE

run_in_x 1700x800 bash "$scratch/inside-x.sh" "$scratch" "$session"
