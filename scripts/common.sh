# Shared by run.sh, test.sh and the helper scripts: paths and the server setting.
REPO_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${HOSEIKYU_BUILD_DIR:-$REPO_DIR/build}"

# The SYSDBA password: from the environment when set there, else from
# config/local-server.env.
password_from_environment="${FIREBIRD_SYSDBA_PASSWORD-}"
# shellcheck disable=SC1091
. "$REPO_DIR/config/local-server.env"
FIREBIRD_SYSDBA_PASSWORD="${password_from_environment:-$FIREBIRD_SYSDBA_PASSWORD}"
unset password_from_environment
export FIREBIRD_SYSDBA_PASSWORD

# The server the demo and the tests use, and its folder for their databases.
# Another host or port is used as it is: the scripts never start or stop it.
FB_HOST="${FB_HOST:-127.0.0.1}"
FB_PORT="${FB_PORT:-3050}"
FB_DATA_DIR="${FB_DATA_DIR:-/var/lib/firebird/3.0/data/hoseikyu}"
export FB_HOST FB_PORT FB_DATA_DIR
# The pid file of the local server these scripts started: the only server
# they ever stop.
FB_PIDFILE="${FB_PIDFILE:-/run/hoseikyu-firebird.pid}"
# Left by install-deps.sh when it has just installed the Firebird server
# package on a machine that had no Firebird installation, with the SYSDBA
# password preseeded.  Only while it is there may firebird.sh give SYSDBA the
# configured password; the first start that finds the password working
# removes it.  (Under /run, so a reboot forgets it too.)
FB_FRESH_INSTALL_MARKER="${FB_FRESH_INSTALL_MARKER:-/run/hoseikyu-firebird.fresh-install}"

# The server is the local one these scripts may start, on this machine: only
# then do paths on it name files here.
uses_local_server() {
  [ "$FB_HOST" = 127.0.0.1 ] && [ "$FB_PORT" = 3050 ]
}

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}
