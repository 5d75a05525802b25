#!/usr/bin/env bash
# Installs what is missing, builds, starts the local Firebird server when it
# is not running, runs every test and stops the server again if it started it.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh

scripts/install-deps.sh
scripts/build.sh

state=$(scripts/firebird.sh start)
cleanup() {
  # Scratch databases a crashed test left behind.
  as_root find "$FB_DATA_DIR" -maxdepth 1 -name 'scratch-*.fdb' -mmin +0 -delete 2>/dev/null || true
  if [ "$state" = started ]; then scripts/firebird.sh stop; fi
}
trap cleanup EXIT

cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2
