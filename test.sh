#!/usr/bin/env bash
# Installs what is missing, builds, starts the local Firebird server when it
# is not running, runs every test and stops the server again if it started it.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh

scripts/install-deps.sh
scripts/build.sh

state=$(scripts/firebird.sh start)
# Scratch databases left behind by test programs that are no longer running
# (their names carry the test program's process id).
remove_stale_scratch_databases() {
  local file pid
  for file in "$FB_DATA_DIR"/scratch-*.fdb; do
    [ -e "$file" ] || continue
    pid=$(basename "$file" | cut -d- -f2)
    kill -0 "$pid" 2>/dev/null || as_root rm -f "$file"
  done
}
cleanup() {
  remove_stale_scratch_databases
  if [ "$state" = started ]; then scripts/firebird.sh stop; fi
}
trap cleanup EXIT

cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2
