#!/usr/bin/env bash
# Writes the shipped configuration, access list and systemd unit with other
# folders than /etc/deskpool and /var/lib/deskpool-broker, for a server that
# keeps its files elsewhere (another distribution, a container, a home folder).
#   packaging/server/place-server.sh CONFIG_FOLDER DATA_FOLDER [OUTPUT_FOLDER]
# CONFIG_FOLDER is where the configuration, the access list, the passwords
# and tls/ will live; DATA_FOLDER the broker's persistence. The files are
# written to OUTPUT_FOLDER (default: CONFIG_FOLDER); nothing else is touched.
set -u
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 2 ]; then
    echo "用法：$0 配置文件夹 数据文件夹 [输出文件夹]" >&2
    exit 2
fi
config=${1%/}
data=${2%/}
out=${3:-$config}
for folder in "$config" "$data"; do
    case "$folder" in
    /*) ;;
    *) echo "问题：$folder 不是绝对路径（mosquitto 以服务运行时不在这个目录里）" >&2; exit 2 ;;
    esac
    case "$folder" in
    *[[:space:]#]*) echo "问题：$folder 含空格或 #，配置文件里无法使用" >&2; exit 2 ;;
    esac
done
mkdir -p "$out" || { echo "问题：无法建立 $out" >&2; exit 1; }
place() {
    sed -e "s#/etc/deskpool#$config#g" -e "s#/var/lib/deskpool-broker#$data#g" "$here/$1" >"$out/$1" ||
        { echo "问题：无法写入 $out/$1" >&2; exit 1; }
}
place deskpool-broker.conf
place deskpool-broker.service
for list in deskpool-broker.acl deskpool-broker-accounts.acl; do
    cp "$here/$list" "$out/" || { echo "问题：无法写入 $out/$list" >&2; exit 1; }
done
echo "已写入 $out：deskpool-broker.conf、deskpool-broker.acl、deskpool-broker-accounts.acl、deskpool-broker.service"
echo "下一步：install -d -o mosquitto -g mosquitto $data，然后 $here/check-server.sh $out/deskpool-broker.conf"
