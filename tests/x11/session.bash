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
