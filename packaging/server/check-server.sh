#!/usr/bin/env bash
# Starts mosquitto with the shipped configuration (or the one given) for a few
# seconds, as the service would, and says what is wrong: files it cannot read
# as the mosquitto user, a persistence folder it cannot write, a listener that
# does not come up.
#   sudo packaging/server/check-server.sh [/etc/deskpool/deskpool-broker.conf]
set -u
conf=${1:-/etc/deskpool/deskpool-broker.conf}
broker=$(command -v mosquitto || echo /usr/sbin/mosquitto)
problems=0
say() { echo "问题：$*"; problems=$((problems + 1)); }

[ -x "$broker" ] || { echo "问题：找不到 mosquitto（Debian：apt install mosquitto）"; exit 1; }
[ -r "$conf" ] || { echo "问题：无法读取配置文件 $conf"; exit 1; }
value() { sed -n "s/^[[:space:]]*$1[[:space:]]\+//p" "$conf" | tail -1; }
user=$(value user); user=${user:-mosquitto}
as_user() { if [ "$(id -u)" = 0 ] && id "$user" >/dev/null 2>&1; then runuser -u "$user" -- "$@"; else "$@"; fi; }

for key in acl_file password_file certfile keyfile cafile; do
    file=$(value "$key")
    [ -n "$file" ] || continue
    as_user test -r "$file" || say "$key $file：$user 用户无法读取（mosquitto 先降到这个用户再读它）"
done
store=$(value persistence_location)
if [ -n "$store" ]; then
    as_user test -d "$store" -a -w "$store" ||
        say "persistence_location $store：$user 用户无法写入（建立它并 chown $user）"
fi

ports=$(sed -n 's/^[[:space:]]*listener[[:space:]]\+\([0-9]\+\).*/\1/p' "$conf")
[ -n "$ports" ] || say "配置中没有 listener 行：没有任何端口接受连接"
for port in $ports; do
    # A port already taken (often Debian's own mosquitto service on 1883) keeps this broker from starting.
    if (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null; then
        say "端口 $port 已被别的程序占用（Debian 自带的 mosquitto 服务？sudo systemctl disable --now mosquitto）"
        echo "无法在这个端口上试启动；请先让出端口再检查。"
        exit 1
    fi
done

log=$(mktemp)
"$broker" -c "$conf" >"$log" 2>&1 &
pid=$!
for _ in $(seq 1 30); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    for port in $ports; do
        (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null || say "端口 $port 没有在本机接受连接"
    done
    kill "$pid"
    wait "$pid" 2>/dev/null
else
    say "mosquitto 没能启动："
    sed 's/^/    /' "$log"
fi
rm -f "$log"
[ "$problems" = 0 ] && echo "配置可以使用：$conf"
exit $((problems > 0))
