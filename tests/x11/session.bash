# Shared by the real-window tests (sourced, not a test of its own).
#
# Outside the X server:  prepare_scratch <deskpool> <scratch folder>
#   an empty scratch folder with a home and a copy of the game, so that its
#   settings, Score and Skin land there.
# Outside the X server:  run_in_x <width>x<height> <command...>
#   runs the command in an X server of its own (see below).
# Inside the X server:   start_game <test name>
#   runs the copy from the scratch folder (the current folder) with the home
#   there, sets $pid, stops the game when the script ends, and defines
#   fail <message>, which prints the message and the game's output and exits.
#
# Waiting: nothing sleeps a fixed time for the game. The helpers below poll
# for what the test needs to see, with limits generous enough for a machine
# busy with other builds; a limit reached is a failure of the test.

# The X server takes the first free display itself and tells its number
# through a pipe once it listens (-displayfd), so two tests started at the
# same moment never race for one number. It is stopped by its PID afterwards.
# It never resets (-noreset): by default the server starts itself over each
# time its last client leaves, as between two copies of the game started one
# after the other, and a copy that connects during the reset finds no display;
# on a busy machine the reset's keyboard set-up can fail and end the server.
# The command runs under a time limit that leaves CTest's own to spare, so
# the server never outlives a test cut short.
run_in_x() {
    local screen=$1 folder xvfb display="" status
    shift
    folder=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$folder/display" 2>"$folder/xvfb.log" &
    xvfb=$!
    for _ in $(seq 600); do
        read -r display <"$folder/display" && [ -n "$display" ] && break
        display=""
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$display" ]; then
        echo "no X server came up:" >&2
        cat "$folder/xvfb.log" >&2
        kill "$xvfb" 2>/dev/null
        rm -rf "$folder"
        return 1
    fi
    status=0
    DISPLAY=":$display" timeout 840 "$@" || status=$?
    if ! kill "$xvfb" 2>/dev/null; then
        echo "the X server had ended before the test did:" >&2
        cat "$folder/xvfb.log" >&2
        [ "$status" -ne 0 ] || status=1
    fi
    wait "$xvfb" 2>/dev/null
    rm -rf "$folder"
    return "$status"
}

# await <seconds> <command...>
#   runs the command every tenth of a second until it succeeds; fails when
#   it has not within the given seconds.
await() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# screenshot <file> [WxH+X+Y]
#   the screen, or a part of it.
screenshot() {
    if [ -n "${2:-}" ]; then
        import -window root -crop "$2" +repage "$1"
    else
        import -window root "$1"
    fi
}

# pixels_between <picture A> <picture B>
#   the number of pixels that differ. The pictures must be of one size: two
#   pictures of different spots are a fault of the test, which ends it rather
#   than counting as a change. Large counts come in e-notation (1.3e+06).
pixels_between() {
    local answer sizes
    sizes=$(identify -format '%wx%h\n' "$1" "$2" 2>&1 | sort -u | wc -l)
    if [ "$sizes" != 1 ]; then
        echo "${test_name:-x11}: $1 and $2 are not pictures of one size" >&2
        exit 2
    fi
    answer=$(compare -metric AE "$1" "$2" null: 2>&1) || true
    answer=${answer%% *}
    if [[ "$answer" =~ ^[0-9]+(\.[0-9]+)?(e[+-]?[0-9]+)?$ ]]; then
        awk -v n="$answer" 'BEGIN { printf "%d\n", n + 0 }'
    else
        echo "${test_name:-x11}: $1 and $2 cannot be compared: $answer" >&2
        exit 2
    fi
}

# await_still [WxH+X+Y] [seconds]
#   waits until the screen (or a part of it) looks the same in three
#   screenshots in a row, a quarter second apart: painting has ended and the
#   balls are at rest. A text box's blinking caret (a line of a few pixels)
#   is not motion: on a busy machine a screenshot can take longer than the
#   caret's half second, and the screen would never look still. Anything that
#   moves on the table changes far more pixels. The last screenshot is left
#   in still.png.
await_still() {
    local region=${1:-} deadline=$((SECONDS + ${2:-90})) alike=0 count
    screenshot still.png "$region"
    while [ "$SECONDS" -lt "$deadline" ]; do
        sleep 0.25
        screenshot still-next.png "$region"
        count=$(pixels_between still.png still-next.png) || exit 2
        if [ "$count" -le 24 ]; then
            alike=$((alike + 1))
            [ "$alike" -ge 2 ] && return 0
        else
            alike=0
        fi
        mv still-next.png still.png
    done
    return 1
}

# await_change <picture> [WxH+X+Y] [seconds]
#   waits until the screen (or a part of it) differs from the picture: the
#   game has taken what was typed. The picture is a whole screen or that part
#   alone; a whole screen is cut to the part before the two are compared.
await_change() {
    local deadline=$((SECONDS + ${3:-60})) reference=$1 region=${2:-} count
    if [ -n "$region" ] && [ "$(identify -format '%wx%h' "$1")" != "${region%%+*}" ]; then
        reference=change-reference.png
        convert "$1" -crop "$region" +repage "$reference"
    fi
    while [ "$SECONDS" -lt "$deadline" ]; do
        screenshot changed.png "$region"
        count=$(pixels_between "$reference" changed.png) || exit 2
        [ "$count" != 0 ] && return 0
        sleep 0.1
    done
    return 1
}

# cue_ball_at <screenshot>
#   the white cue ball's centre in table pixels ("x y") of the table at
#   $table_x,$table_y, from the pieces of the cloth that are white or light
#   grey: the route line (a pixel wide) goes in an opening by a small disc,
#   and the shine on an object ball is a much smaller piece than the cue
#   ball's white. The ball is lit from the upper left and shaded toward its
#   lower right, so its white part begins at the upper left edges of the
#   ball's square (give or take its turning red mark). Nothing when there is
#   no such piece.
cue_ball_at() {
    convert "$1" -crop "700x345+$((table_x + 36))+$((table_y + 35))" +repage \
        -fuzz 40% -fill black +opaque white -colorspace gray -threshold 1% -morphology Open Disk:1 \
        -define connected-components:verbose=true -connected-components 8 null: |
        awk '$5 ~ /255/ && split($2, g, /[x+]/) == 4 && g[1] >= 12 && g[1] <= 27 && g[2] >= 12 && g[2] <= 27 &&
             $4 >= 120 && $4 > best { best = $4; at = (36 + g[3] + 13) " " (35 + g[4] + 13) }
             END { if (best) print at; else exit 1 }'
}
# aim_at <x> <y>
#   the pointer on table x,y turns the aim toward it; waits until the table
#   is at rest (the screen in still.png).
aim_at() {
    xdotool mousemove $((table_x + $1)) $((table_y + $2))
    await_still || fail "the table did not come to rest after aiming at $1,$2"
}

# pull_back <x> <y> <bar> [<cue x> <cue y>]
#   after aim_at x y: the left button goes down there and the pointer pulls
#   back, away from the cue ball's centre (table 133,207, its place at the
#   break, unless given), by bar + 1 pixels. The meter shows exactly <bar>
#   (even, 2 to 194): one step for every 2 pixels of pull, however busy the
#   machine, where a held Enter fills it as fast as the server repeats the
#   key. Letting go (xdotool mouseup 1) strikes; pull_stroke does both.
pull_back() {
    local to_x to_y
    read -r to_x to_y < <(awk -v x="$1" -v y="$2" -v cx="${4:-133}" -v cy="${5:-207}" -v n="$(($3 + 1))" '
        function round(v) { return v >= 0 ? int(v + 0.5) : -int(-v + 0.5) }
        BEGIN { dx = x - cx; dy = y - cy; l = sqrt(dx * dx + dy * dy)
                print x - round(dx / l * n), y - round(dy / l * n) }')
    xdotool mousedown 1
    xdotool mousemove $((table_x + to_x)) $((table_y + to_y))
}

# pull_stroke <x> <y> <bar> [<cue x> <cue y>]
#   pull_back, then let go: the stroke.
pull_stroke() {
    pull_back "$@"
    xdotool mouseup 1
}

# One thread per picture tool: on two busy cores more only wait for each other.
export MAGICK_THREAD_LIMIT=1

prepare_scratch() {
    rm -rf "$2"
    mkdir -p "$2/home"
    cp "$1" "$2/deskpool"
}

start_game() {
    test_name=$1
    export HOME="$PWD/home" XDG_DATA_HOME="$PWD/home/.local/share"
    unset QT_QPA_PLATFORM
    ./deskpool >game.log 2>&1 &
    pid=$!
    trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null' EXIT
}

fail() {
    echo "${test_name:-x11}: $*" >&2
    cat game.log >&2
    exit 1
}

# Inside the X server, after start_game:
#
# await_table_window
#   waits for the table window, sets $window and its geometry ($X $Y $WIDTH
#   $HEIGHT) and takes empty.png, the screen before anything is racked.
await_table_window() {
    window=$(timeout 60 xdotool search --sync --name '桌面台球' | head -n 1)
    [ -n "$window" ] || fail "no window appeared"
    await_still || fail "the window did not come to rest"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    cp still.png empty.png
}

# open_players_dialog
#   Ctrl+N on the table window; sets $panel to the players dialog.
open_players_dialog() {
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers ctrl+n
    panel=$(timeout 60 xdotool search --sync --onlyvisible --name '新游戏' | head -n 1)
    [ -n "$panel" ] || fail "the players dialog did not open"
    await_still || fail "the players dialog did not come to rest"
}

# open_match_row
#   Ctrl+N on the table window; sets $panel to the players dialog and $boxes
#   to its row 比赛 (the table, the game, the race), which alone is watched
#   until it is still: the name box's caret blinks.
open_match_row() {
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers ctrl+n
    panel=$(timeout 60 xdotool search --sync --onlyvisible --name '新游戏' | head -n 1)
    [ -n "$panel" ] || fail "the players dialog did not open"
    eval "$(xdotool getwindowgeometry --shell "$panel" | sed 's/^/PANEL_/')"
    boxes="240x24+$((PANEL_X + 78))+$((PANEL_Y + 62))"
    await_still "$boxes" || fail "the players dialog did not come to rest"
}

# choose_in_match_row <x in the dialog> <keys> <what>
#   opens the box of the row 比赛 at x (120 the table, 200 the game), presses
#   the keys in its list and waits until the row is still again.
choose_in_match_row() {
    xdotool mousemove --window "$panel" "$1" 73 click 1
    await_still "$boxes" || fail "the $3 list did not come to rest"
    # shellcheck disable=SC2086
    xdotool key $2
    await_still "$boxes" || fail "the players dialog did not come to rest"
}

# rack_new_match
#   确定 in the players dialog ($panel); waits until the rack is on the
#   table and at rest, and keeps that screen in racked.png.
rack_new_match() {
    xdotool mousemove --window "$panel" 366 27 click 1
    await 60 no_window_named '新游戏' || fail "the players dialog did not close"
    await_change empty.png || fail "no match was racked"
    await_still || fail "the racked table did not come to rest"
    cp still.png racked.png
}

# dialog <keys> <caption>
#   opens a dialog of the table window with its keys (such as ctrl+s) and
#   presses its 确定; waits until it has closed and the window is at rest.
dialog() {
    local keys=$1 caption=$2 box
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers "$keys"
    box=$(timeout 60 xdotool search --sync --onlyvisible --name "^$caption\$" | head -n 1)
    [ -n "$box" ] || fail "no dialog '$caption' after $keys"
    await_still || fail "the dialog '$caption' did not come to rest"
    xdotool mousemove --window "$box" 367 27 click 1
    await 60 no_window_named "^$caption\$" || fail "the dialog '$caption' did not close"
    await_still || fail "the window did not come to rest after '$caption'"
}

# lay_out_and_load <cue x> <cue y> <ball 1 x> <ball 1 y>
#   after the match was stored in Score/Ball_Game.Gsv: changes it to the cue
#   ball and ball 1 at those centres (table pixels), ball 2 out of the way at
#   150,330 and the others down (13 potted), drops the stored shot log (it
#   belongs to the match as it was stored), loads it again, moves the pointer
#   off the table and keeps the loaded table at rest in loaded.png. After the
#   13 lines of the match file, ball i's seven lines start at line 16 + 7 i:
#   its sprite row and frame, then x and y of the top left corner of its square.
lay_out_and_load() {
    local stored=Score/Ball_Game.Gsv
    awk -v cx=$(($1 - 13)) -v cy=$(($2 - 13)) -v bx=$(($3 - 13)) -v by=$(($4 - 13)) '
        function ball_line(i, k) { return 16 + 7 * i + k }
        { sub(/\r$/, "") }
        FNR == ball_line(0, 2) { $0 = cx } FNR == ball_line(0, 3) { $0 = cy }
        FNR == ball_line(1, 2) { $0 = bx } FNR == ball_line(1, 3) { $0 = by }
        FNR == ball_line(2, 2) { $0 = 137 } FNR == ball_line(2, 3) { $0 = 317 }
        FNR >= ball_line(3, 0) && FNR < ball_line(16, 0) && ((FNR - 16) % 7 == 2 || (FNR - 16) % 7 == 3) { $0 = 10000 }
        FNR == 144 { $0 = 13 }
        { printf "%s\r\n", $0 }
    ' "$stored" >laid-out.Gsv || fail "the stored match could not be changed"
    mv laid-out.Gsv "$stored"
    find Score -name 'Ball_Game.*' ! -name '*.Gsv' -delete
    dialog ctrl+o '载入以前游戏进度'
    xdotool mousemove $((X + 5)) $((Y + HEIGHT - 5))
    await_still || fail "the loaded match did not come to rest"
    cp still.png loaded.png
}

# no_window_named <name>
#   true when no visible window's name holds the given one.
no_window_named() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }

# await_stroke <picture before the stroke>
#   after a stroke: waits until the balls have left their places on the
#   table and come to rest again; the table at rest is in still.png.
await_stroke() {
    local table="772x415+$table_x+$table_y"
    convert "$1" -crop "$table" +repage stroke-before.png
    await_change stroke-before.png "$table" || fail "the stroke moved nothing"
    await_still "" 120 || fail "the balls did not come to rest"
}

# locate_table <screenshot with balls> [table y of the balls' top]
#   where the table lies, from the balls that differ from empty.png (thin
#   lines drawn with them, such as a route line, are left out): their
#   leftmost pixel is the cue ball's edge (table x 120) and their top is
#   ball 11's (table y 142; a nine-ball diamond's widest row, 168); the
#   panel, the status bar and the menus lie below or above them. Sets
#   $table_x, $table_y, $rack_box (WxH+X+Y) and $rack_width.
locate_table() {
    rack_box=$(convert empty.png "$1" -compose difference -composite \
        -crop "$((WIDTH - 20))x$((HEIGHT - 150))+$((X + 10))+$((Y + 80))" +repage \
        -threshold 20% -morphology Open Rectangle:2x2 -format '%@' info:)
    [[ "$rack_box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no balls on the table in $1 ($rack_box)"
    table_x=$((X + 10 + BASH_REMATCH[3] - 120))
    table_y=$((Y + 80 + BASH_REMATCH[4] - ${2:-142}))
    rack_width=${BASH_REMATCH[1]}
}

# differ <picture A> <picture B> <w> <h> <x> <y> [fuzz]
#   the number of differing pixels of two screenshots inside a rectangle,
#   exactly or within a colour fuzz such as 5%.
differ() {
    convert "$1" -crop "$3x$4+$5+$6" +repage crop-a.png
    convert "$2" -crop "$3x$4+$5+$6" +repage crop-b.png
    compare -metric AE -fuzz "${7:-0}" crop-a.png crop-b.png null: 2>&1 | cut -d' ' -f1 || true
}

# table_shows <picture>
#   true when the table on the screen is the table of a screenshot.
table_shows() {
    local table="772x415+$table_x+$table_y"
    convert "$1" -crop "$table" +repage table-expected.png
    screenshot table-now.png "$table"
    [ "$(pixels_between table-expected.png table-now.png)" = 0 ]
}
