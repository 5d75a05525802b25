# Shared by run.sh, test.sh and the helper scripts: paths and the server setting.
REPO_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${HOSEIKYU_BUILD_DIR:-$REPO_DIR/build}"
# shellcheck disable=SC1091
. "$REPO_DIR/config/local-server.env"
export FIREBIRD_SYSDBA_PASSWORD
FB_DATA_DIR="/var/lib/firebird/3.0/data/hoseikyu"
FB_PIDFILE="/run/hoseikyu-firebird.pid"

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}
