#!/usr/bin/env bash
# The shipped server configuration with accounts, on a broker of its own on
# loopback: an account writes only under its own name, whatever client id it
# claims, and a client without an account is turned away.
#   tests/network/accounts.sh
set -u
here=$(cd "$(dirname "$0")" && pwd)
server="$here/../../packaging/server"
broker=$(command -v mosquitto || echo /usr/sbin/mosquitto)
for tool in "$broker" mosquitto_pub mosquitto_sub mosquitto_passwd; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; [ -f "$work/broker.log" ] && sed 's/^/  broker: /' "$work/broker.log" | tail -20; exit 1; }

bash "$server/place-server.sh" "$work" "$work/data" >/dev/null || fail "place-server.sh"
mkdir -p "$work/data"
mosquitto_passwd -b -c "$work/passwords" alice alice-secret 2>/dev/null || fail "mosquitto_passwd"
mosquitto_passwd -b "$work/passwords" bob bob-secret 2>/dev/null || fail "mosquitto_passwd"

# The accounts lines as the operator's recipe has them: the four commented
# lines in place of anonymous access and the anonymous access list; the
# shipped listeners give way to one of the test's own.
conf="$work/broker.conf"
sed -e '/^allow_anonymous true$/d' -e '\#^acl_file .*/deskpool-broker.acl$#d' \
    -e 's/^#\(allow_anonymous false\)$/\1/' -e 's/^#\(password_file .*\)$/\1/' \
    -e 's/^#\(use_username_as_clientid true\)$/\1/' -e 's/^#\(acl_file .*accounts.acl\)$/\1/' \
    -e '/^# The listeners come last/,$d' "$work/deskpool-broker.conf" >"$conf"
grep -q '^acl_file .*deskpool-broker-accounts.acl$' "$conf" || fail "the accounts' access list is not in the configuration"
grep -q '^use_username_as_clientid true$' "$conf" || fail "the client id is not bound to the account"
echo "user $(id -un)" >>"$conf"

port=
for attempt in 1 2 3 4 5 6 7 8; do
    candidate=$((20000 + (RANDOM % 20000)))
    sed -i '/^listener /d' "$conf"
    echo "listener $candidate 127.0.0.1" >>"$conf"
    "$broker" -c "$conf" >"$work/broker.log" 2>&1 &
    pid=$!
    for tick in $(seq 1 100); do
        if ! kill -0 "$pid" 2>/dev/null; then break; fi
        if (exec 3<>/dev/tcp/127.0.0.1/"$candidate") 2>/dev/null; then port=$candidate; break 2; fi
        sleep 0.1
    done
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=
done
[ -n "$port" ] || fail "the broker did not start"

publish() { # user id topic message
    local who=$1 id=$2 topic=$3 message=$4
    local account=()
    [ "$who" != - ] && account=(-u "$who" -P "$who-secret")
    timeout 20 mosquitto_pub -h 127.0.0.1 -p "$port" -V mqttv5 "${account[@]}" -i "$id" -q 1 -r \
        -t "$topic" -m "$message" 2>/dev/null
}
retained() { # topic: the retained message a reader finds there
    timeout 20 mosquitto_sub -h 127.0.0.1 -p "$port" -V mqttv5 -u bob -P bob-secret -i reader \
        -t "$1" -C 1 -W 15 2>/dev/null
}

case_number=0
# writer  client id  topic                         owner (who writes first)  lands
while read -r writer id topic owner lands; do
    case_number=$((case_number + 1))
    sentinel="owner-$case_number"
    forged="written-by-$writer-$case_number"
    publish "$owner" "$owner" "deskpool/1/$topic" "$sentinel" || fail "case $case_number: $owner could not write $topic"
    publish "$writer" "$id" "deskpool/1/$topic" "$forged"
    found=$(retained "deskpool/1/$topic")
    if [ "$lands" = yes ]; then
        [ "$found" = "$forged" ] || fail "case $case_number: $writer (id $id) could not write $topic (found '$found')"
    else
        [ "$found" = "$sentinel" ] || fail "case $case_number: $writer (id $id) wrote $topic (found '$found')"
    fi
done <<'CASES'
alice alice      lobby/alice               alice yes
alice alice      lobby/bob                 bob   no
alice bob        lobby/bob                 bob   no
alice alice      table/bob/seat/alice      alice yes
alice bob        table/bob/seat/bob        bob   no
alice alice      table/bob/board/bob       bob   no
alice alice      table/bob/watch/bob       bob   no
-     bob        lobby/bob                 bob   no
CASES

# An account that claims another's client id does not push that player off.
timeout 20 mosquitto_sub -h 127.0.0.1 -p "$port" -V mqttv5 -u bob -P bob-secret -i bob \
    -t deskpool/1/lobby/alice -C 2 -W 15 >"$work/bob.out" 2>/dev/null &
listener=$!
for tick in $(seq 1 150); do
    [ -s "$work/bob.out" ] && break
    sleep 0.1
done
[ -s "$work/bob.out" ] || fail "bob's reader never received the lobby entry"
publish alice bob deskpool/1/lobby/alice "second" || fail "alice could not write her own entry as id bob"
wait "$listener"
[ "$(tail -1 "$work/bob.out")" = second ] || fail "bob's connection was taken over by an account claiming his id"
echo "passed: $case_number access cases and the claimed id"
