#!/usr/bin/env bash
# Installs what is missing, builds, starts the local Firebird server when it
# is not running, runs every test and stops the server again if it started it.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh

"$REPO_DIR/scripts/install-deps.sh"
"$REPO_DIR/scripts/build.sh"
# A package the build, the program, the tests or the scripts use that the
# install list does not bring fails here, before any test runs.
"$REPO_DIR/scripts/check-install-list.sh"

state=$("$REPO_DIR/scripts/firebird.sh" start)
# Scratch databases left behind by test programs that are no longer running
# (their names carry the test program's process id).  Only on the local
# server: on another one FB_DATA_DIR is a folder of that machine, and the
# process ids are not this machine's.  The data folder is the firebird
# user's, so it is listed as root.
remove_stale_scratch_databases() {
  local file pid
  uses_local_server || return 0
  as_root find "$FB_DATA_DIR" -maxdepth 1 -name 'scratch-*.fdb' 2>/dev/null |
    while read -r file; do
      pid=$(basename "$file" | cut -d- -f2)
      [ -d "/proc/$pid" ] || as_root rm -f "$file"
    done
}
cleanup() {
  local status=$?
  remove_stale_scratch_databases || true
  if [ "$state" = started ]; then
    "$REPO_DIR/scripts/firebird.sh" stop || echo "Could not stop the Firebird server." >&2
  fi
  exit "$status"
}
trap cleanup EXIT

# The tests' exit status is the script's (cleanup passes it on).
QT_QPA_PLATFORM=offscreen ctest --test-dir "$BUILD_DIR" --output-on-failure -j 2
