# Shared by the real-window tests (sourced, not a test of its own).
#
# Outside the X server:  prepare_scratch <deskpool> <scratch folder>
#   an empty scratch folder with a home and a copy of the game, so that its
#   settings, Score and Skin land there.
# Inside the X server:   start_game <test name>
#   runs the copy from the scratch folder (the current folder) with the home
#   there, sets $pid, stops the game when the script ends, and defines
#   fail <message>, which prints the message and the game's output and exits.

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
    window=$(timeout 30 xdotool search --sync --name '桌面台球' | head -n 1)
    [ -n "$window" ] || fail "no window appeared"
    sleep 1.5
    eval "$(xdotool getwindowgeometry --shell "$window")"
    import -window root empty.png
}

# open_players_dialog
#   Ctrl+N on the table window; sets $panel to the players dialog.
open_players_dialog() {
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers ctrl+n
    panel=$(timeout 15 xdotool search --sync --onlyvisible --name '新游戏' | head -n 1)
    [ -n "$panel" ] || fail "the players dialog did not open"
    sleep 0.5
}

# locate_table <screenshot with balls>
#   where the table lies, from the balls that differ from empty.png: their
#   leftmost pixel is the cue ball's edge (table x 120) and their top is
#   ball 11's (table y 142); the panel, the status bar and the menus lie below
#   or above them. Sets $table_x, $table_y, $rack_box (WxH+X+Y)
#   and $rack_width.
locate_table() {
    rack_box=$(convert empty.png "$1" -compose difference -composite \
        -crop "$((WIDTH - 20))x$((HEIGHT - 150))+$((X + 10))+$((Y + 80))" +repage \
        -threshold 20% -format '%@' info:)
    [[ "$rack_box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no balls on the table in $1 ($rack_box)"
    table_x=$((X + 10 + BASH_REMATCH[3] - 120))
    table_y=$((Y + 80 + BASH_REMATCH[4] - 142))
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
