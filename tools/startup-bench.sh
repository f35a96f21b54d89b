#!/usr/bin/env bash
# Start-up of the table window against a bare Qt window of the same size with
# a menu bar and a status bar, both in a fresh X server (Xvfb); prints the
# benchmark's table, whose last line gives the median times and their ratio.
#   bash tools/startup-bench.sh [build folder] [benchmark flags]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
cmake --build "$build" --target pool_startup_bench >/dev/null
unset QT_QPA_PLATFORM
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bench/pool_startup_bench" "$@"
