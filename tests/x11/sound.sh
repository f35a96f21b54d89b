#!/usr/bin/env bash
# The sound of a real stroke, heard through a sound server of the test's own
# (PulseAudio with a null sink, whose monitor is recorded): silence while the
# player aims, the cue striking at the stroke, the crack of the rack after it,
# nothing clipped. With 声音 switched off in the settings file the same stroke
# is silent. Without any sound server the game comes up and plays the stroke
# silently, with no message.
#   bash tests/x11/sound.sh <path of deskpool> <scratch folder>
set -euo pipefail
game=${1:?path of deskpool}
scratch=${2:?scratch folder}
session="$(cd "$(dirname "$0")" && pwd)/session.bash"
source "$session"
for tool in pulseaudio parec pactl; do
    command -v "$tool" >/dev/null || { echo "sound: $tool is missing (bash tools/install-deps.sh)" >&2; exit 1; }
done
prepare_scratch "$game" "$scratch"
# The sound output module lives next to the program.
cp "$(dirname "$game")/libdeskpool_sound.so" "$scratch/"

cat >"$scratch/inside-x.sh" <<'INSIDE'
set -uo pipefail
cd "$1"
source "$2"
server="$PWD/pulse"
mkdir -p "$server"
export PULSE_RUNTIME_PATH="$server"
# The server also ends by itself ten minutes after its last client, should
# the test be cut short (a busy machine may take long between two strokes).
pulseaudio -n --daemonize=no --exit-idle-time=600 --use-pid-file=no -F /dev/null \
    --load="module-native-protocol-unix socket=$server/native auth-anonymous=1" \
    --load="module-null-sink sink_name=table rate=48000 channels=1" >pulse.log 2>&1 &
pulse=$!
trap 'kill $pulse 2>/dev/null; wait $pulse 2>/dev/null' EXIT
await 60 env PULSE_SERVER="unix:$server/native" pactl info >/dev/null 2>&1
PULSE_SERVER="unix:$server/native" pactl info >/dev/null 2>&1 || { cat pulse.log; echo "sound: no sound server"; exit 1; }

# Peaks of every 10 ms of a recording (48000 Hz, one channel, 16 bits).
peaks() { od -An -v -td2 -w2 "$1" | awk '{ v = $1 < 0 ? -$1 : $1; if (v > p) p = v; if (++n == 480) { print p; p = 0; n = 0 } }'; }
# The 10 ms windows from the first to the last above a level: "first last count loudest".
heard() { peaks "$1" | awk -v level=300 '{ if ($1 > level) { if (!f) f = NR; l = NR; c++ } if ($1 > m) m = $1 } END { print f + 0, l + 0, c + 0, m + 0 }'; }

# One stroke from a new match: aim, Enter held for the strength, Enter again.
# Records the aiming and the shot separately.
stroke() {
    local name=$1
    start_game "sound-$name"
    trap 'kill "$pid" $pulse 2>/dev/null; wait "$pid" $pulse 2>/dev/null' EXIT
    await_table_window
    open_players_dialog
    rack_new_match
    locate_table racked.png
    xdotool windowfocus --sync "$window"
    # A recorder is listening once the sink's silence reaches its file.
    PULSE_SERVER="unix:$server/native" parec -d table.monitor --raw --format=s16le --channels=1 --rate=48000 \
        >"$name-aim.raw" &
    local recorder=$!
    await 60 test -s "$name-aim.raw" || fail "the recorder heard nothing"
    # Aimed at the rack's apex and pulled back to a meter of 80.
    aim_at 513 207
    pull_back 513 207 80
    await_still || fail "the meter did not come to rest"
    cp still.png aimed.png
    kill $recorder
    wait $recorder 2>/dev/null
    PULSE_SERVER="unix:$server/native" parec -d table.monitor --raw --format=s16le --channels=1 --rate=48000 \
        >"$name-shot.raw" &
    recorder=$!
    await 60 test -s "$name-shot.raw" || fail "the recorder heard nothing"
    xdotool mouseup 1
    await_stroke aimed.png
    kill $recorder
    wait $recorder 2>/dev/null
    # Any other visible window would be a message box.
    others=$(xdotool search --onlyvisible --name "." 2>/dev/null | grep -vx "$window" | wc -l)
    kill -0 "$pid" 2>/dev/null || fail "the game ended during the shot"
    kill "$pid"
    wait "$pid" 2>/dev/null
}

export PULSE_SERVER="unix:$server/native"
stroke on
read -r _ _ aim_count _ < <(heard on-aim.raw)
read -r first last count loudest < <(heard on-shot.raw)
echo "sound on: aiming $aim_count loud windows; shot from window $first to $last, $count loud windows, loudest $loudest"
[ "$aim_count" -eq 0 ] || fail "sound while aiming"
[ "$count" -ge 3 ] || fail "the stroke made no sound"
[ "$loudest" -lt 32767 ] || fail "the sound clipped"
# The strike and then, after the cue ball has crossed to the rack, the break.
bursts=$(peaks on-shot.raw | awk '{ loud = $1 > 300; if (loud && !was) n++; was = loud } END { print n + 0 }')
echo "sound on: $bursts separate sounds"
[ "$bursts" -ge 2 ] || fail "the strike and the break did not sound apart"

printf '[蓝鲸碧波窗口]\r\n声音= 0\r\n' | iconv -f UTF-8 -t GBK >Velurio.ini
stroke off
read -r _ _ count _ < <(heard off-shot.raw)
echo "sound off: $count loud windows"
[ "$count" -eq 0 ] || fail "sound switched off in the settings file, yet the stroke was heard"
grep -q "$(printf '\xc9\xf9\xd2\xf4= 0')" Velurio.ini || fail "the setting was rewritten"

# No sound server at all: the game plays silently and says nothing.
rm -f Velurio.ini
export PULSE_SERVER="unix:$PWD/no-server-here"
stroke none
[ "$others" -eq 0 ] || fail "a message came up without a sound server"
echo "sound: heard when on, silent when off, silent and quiet without a server"
INSIDE

run_in_x 1280x1024 bash "$scratch/inside-x.sh" "$scratch" "$session"
