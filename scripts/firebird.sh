#!/usr/bin/env bash
# Starts, stops or checks the Firebird server of the demo and the tests
# (127.0.0.1:3050 unless FB_HOST/FB_PORT name another), without systemd.
#
# The scripts start and stop only a server they started themselves: the one
# whose process id is in $FB_PIDFILE.  A server that was already running, or
# an installation that was already there, is used when it takes the
# configured SYSDBA password and is left alone when it does not: it may be
# the billing product's own, and the installation's security database holds
# the password of every server started from it.  The password is set only on
# an installation that install-deps.sh made in the same run
# ($FB_FRESH_INSTALL_MARKER).
#
# "start" prints "started" when it started the server and "running" when one
# was already up, so callers know whether to stop it again.
set -euo pipefail
. "$(dirname "$0")/common.sh"

FIREBIRD_PROGRAM=/usr/sbin/firebird

# "answers", "refuses" (the login) or "down".  The login goes to fbsvcmgr
# through its environment, never its command line.
server_state() {
  local output
  if output=$(ISC_USER=SYSDBA ISC_PASSWORD="$FIREBIRD_SYSDBA_PASSWORD" \
      fbsvcmgr "$FB_HOST/$FB_PORT:service_mgr" info_server_version 2>&1); then
    echo answers
  elif [[ $output == *"user name and password are not defined"* ]]; then
    echo refuses
  else
    echo down
  fi
}

server_answers() {
  [ "$(server_state)" = answers ]
}

# Something, answering or not, takes connections on the server's port.
port_in_use() {
  (exec 3<>"/dev/tcp/$FB_HOST/$FB_PORT") 2>/dev/null
}

# The process in our pid file is running and is the Firebird server.
ours_running() {
  [ -f "$FB_PIDFILE" ] &&
    as_root start-stop-daemon --status --pidfile "$FB_PIDFILE" --exec "$FIREBIRD_PROGRAM"
}

start_ours() {
  as_root mkdir -p /run/firebird3.0
  as_root chown firebird:firebird /run/firebird3.0
  as_root start-stop-daemon --start --background --make-pidfile --pidfile "$FB_PIDFILE" \
    --chuid firebird:firebird --exec "$FIREBIRD_PROGRAM"
  for _ in $(seq 1 100); do
    port_in_use && return 0
    sleep 0.1
  done
  return 1
}

stop_ours() {
  as_root start-stop-daemon --stop --pidfile "$FB_PIDFILE" --exec "$FIREBIRD_PROGRAM" \
    --retry TERM/20/KILL/5 >/dev/null || true
  as_root rm -f "$FB_PIDFILE"
}

wait_until_answering() {
  local state
  for _ in $(seq 1 100); do
    state=$(server_state)
    [ "$state" = answers ] && return 0
    [ "$state" = refuses ] && return 1
    sleep 0.1
  done
  return 1
}

# install-deps.sh has just installed the server package on a machine without
# Firebird: nobody else's password is in its security database.
fresh_installation() {
  as_root test -e "$FB_FRESH_INSTALL_MARKER"
}

forget_fresh_installation() {
  as_root rm -f "$FB_FRESH_INSTALL_MARKER"
}

# Gives SYSDBA the configured password in the security database, opened
# directly while our server is stopped: only for an installation that
# install-deps.sh has just made, whose preseeded password did not take.  The
# password goes in through a pipe.
reset_sysdba_password() {
  local secdb=/var/lib/firebird/3.0/system/security3.fdb
  local quoted=${FIREBIRD_SYSDBA_PASSWORD//\'/\'\'}
  printf "CREATE OR ALTER USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" "$quoted" |
    as_root env ISC_USER=SYSDBA isql-fb -b -q "$secdb" >/dev/null
}

prepare_data_dir() {
  as_root mkdir -p "$FB_DATA_DIR"
  as_root chown firebird:firebird "$FB_DATA_DIR"
  as_root chmod 2770 "$FB_DATA_DIR"
}

# $1: what refuses the password, and why it is not changed.
refuse_password() {
  cat >&2 <<MSG
$1
It is left as it is: it may be the server of the billing product.  Either
  - set FIREBIRD_SYSDBA_PASSWORD in config/local-server.env to that server's
    SYSDBA password (the tests then make their scratch databases in
    $FB_DATA_DIR on it), or
  - run the tests against another server that is already running:
      FB_HOST=host FB_PORT=port FIREBIRD_SYSDBA_PASSWORD=... ./test.sh
    with FB_DATA_DIR naming a folder there that the server's user may write.
MSG
  exit 1
}

refuse_foreign_server() {
  refuse_password "A Firebird server is running on $FB_HOST:$FB_PORT that these scripts did not start
(it is not the one in $FB_PIDFILE), and it refuses the SYSDBA password of
config/local-server.env."
}

refuse_installation() {
  refuse_password "The Firebird installation on this machine refuses the SYSDBA password of
config/local-server.env, and these scripts did not install it: its security
database holds the password of every server started from it."
}

start() {
  if server_answers; then
    uses_local_server && prepare_data_dir && forget_fresh_installation
    echo running
    return
  fi
  if ! uses_local_server; then
    echo "The Firebird server on $FB_HOST:$FB_PORT does not answer with the configured" \
      "SYSDBA password (FIREBIRD_SYSDBA_PASSWORD); these scripts start only one on" \
      "127.0.0.1:3050." >&2
    exit 1
  fi
  if ours_running; then
    # Ours, but not answering with the password: started before the password
    # was changed, or stuck.
    stop_ours
  elif port_in_use; then
    refuse_foreign_server
  fi
  start_ours || { echo "The Firebird server did not come up on 127.0.0.1:3050." >&2; exit 1; }
  if ! wait_until_answering; then
    local state
    state=$(server_state)
    stop_ours
    if [ "$state" != refuses ]; then
      echo "The Firebird server that was just started does not answer on 127.0.0.1:3050." >&2
      exit 1
    fi
    fresh_installation || refuse_installation
    echo "The Firebird server that install-deps.sh has just installed refuses the" \
      "configured SYSDBA password; setting it." >&2
    reset_sysdba_password
    start_ours && wait_until_answering ||
      { echo "The Firebird server does not take the configured SYSDBA password." >&2; exit 1; }
  fi
  forget_fresh_installation
  prepare_data_dir
  # Another server may have taken the port first (one that its package was
  # still starting): then ours has ended, and that one is only used.
  if ours_running; then echo started; else echo running; fi
}

stop() {
  if ours_running; then
    stop_ours
    return
  fi
  # A pid file that names no server of ours is only removed.
  [ -f "$FB_PIDFILE" ] && as_root rm -f "$FB_PIDFILE"
  echo "No Firebird server started by these scripts is running ($FB_PIDFILE); nothing stopped." >&2
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  status)
    if server_answers; then echo running; else echo stopped; exit 1; fi
    ;;
  *)
    echo "usage: $0 start|stop|status" >&2; exit 2
    ;;
esac
