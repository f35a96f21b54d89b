#!/usr/bin/env bash
# Takes the README's screenshot from the real window: a match under way after
# the break, with the route line and the strength meter showing.
#   bash tools/screenshot.sh [path of deskpool] [output png]
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/deskpool}
output=${2:-docs/screenshot.png}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$game" "$work/deskpool"
mkdir -p "$work/home" "$(dirname "$output")"

cat >"$work/inside-x.sh" <<'INSIDE'
set -euo pipefail
cd "$1"
export HOME="$PWD/home" XDG_DATA_HOME="$PWD/home/.local/share"
unset QT_QPA_PLATFORM
./deskpool >game.log 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
window=$(timeout 30 xdotool search --sync --name '桌面台球' | head -n 1)
# A known key repeat: 200 ms, then 40 meter steps a second (xset comes with
# x11-xserver-utils; without it the strokes are weaker).
if command -v xset >/dev/null; then xset r rate 200 40; fi
sleep 1
xdotool windowfocus "$window"
# A new match with the dialog's names.
xdotool key ctrl+n
panel=$(timeout 10 xdotool search --sync --name '^新游戏-请输入双方用户名$' | head -n 1)
sleep 0.5
xdotool mousemove --window "$panel" 367 27 click 1
sleep 1
xdotool windowfocus "$window"
# Strokes: aiming key, presses, seconds Enter is held. The first is the break.
stroke() {
    local key=$1 presses=$2 hold=$3
    for ((i = 0; i < presses; i++)); do
        xdotool key "$key"
        sleep 0.05
    done
    xdotool keydown Return
    sleep "$hold"
    xdotool keyup Return
    sleep 0.3
    xdotool key Return
    sleep 9
}
stroke Up 0 2.4
stroke Down 10 2.4
stroke Up 15 2.4
# The next player aims and chooses a strength.
for _ in 1 2 3 4 5 6 7 8; do
    xdotool key Left
    sleep 0.05
done
xdotool keydown Return
sleep 0.9
xdotool keyup Return
sleep 0.5
xdotool mousemove 1200 1000
sleep 0.3
import -window "$window" screenshot.png
INSIDE

timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/inside-x.sh" "$work"
cp "$work/screenshot.png" "$output"
echo "screenshot: $output"
