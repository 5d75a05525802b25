#!/usr/bin/env bash
# Installs what is missing, builds, starts the local Firebird server, makes the
# demo database when it is not there yet and opens the program on it.
#
#   ./run.sh               the demo with its ledger: a year of imports and payments
#   ./run.sh --no-ledger   the demo database made anew without the ledger tables,
#                          so the program starts by offering to create them
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh

scripts/install-deps.sh
scripts/build.sh
scripts/firebird.sh start >/dev/null
scripts/demo-database.sh "$@"

program="$BUILD_DIR/program/hoseikyu"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
fi
echo "No display found: running the program under Xvfb on display :99."
echo "Take a screenshot with:"
echo "  XAUTHORITY=$BUILD_DIR/xvfb.auth DISPLAY=:99 import -window root shot.png"
exec xvfb-run -n 99 -f "$BUILD_DIR/xvfb.auth" -s "-screen 0 1600x1000x24" "$program"
