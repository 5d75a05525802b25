#!/usr/bin/env bash
# Starts, stops or checks the local Firebird server on 127.0.0.1:3050 without
# systemd.  "start" prints "started" when it started the server and "running"
# when one was already up, so callers know whether to stop it again.
set -euo pipefail
. "$(dirname "$0")/common.sh"

server_answers() {
  fbsvcmgr 127.0.0.1:service_mgr user SYSDBA password "$FIREBIRD_SYSDBA_PASSWORD" \
    info_server_version >/dev/null 2>&1
}

server_process_running() {
  pgrep -x firebird >/dev/null 2>&1
}

# Sets the SYSDBA password in the security database directly (embedded, with
# the server stopped), for a machine whose server was installed with another one.
reset_sysdba_password() {
  local secdb=/var/lib/firebird/3.0/system/security3.fdb
  printf "CREATE OR ALTER USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" \
      "$FIREBIRD_SYSDBA_PASSWORD" |
    as_root env ISC_USER=SYSDBA isql-fb -b -q "$secdb" >/dev/null
}

prepare_data_dir() {
  as_root mkdir -p "$FB_DATA_DIR"
  as_root chown firebird:firebird "$FB_DATA_DIR"
  as_root chmod 2770 "$FB_DATA_DIR"
}

start_daemon() {
  as_root mkdir -p /run/firebird3.0
  as_root chown firebird:firebird /run/firebird3.0
  as_root start-stop-daemon --start --background --make-pidfile --pidfile "$FB_PIDFILE" \
    --chuid firebird:firebird --exec /usr/sbin/firebird
  for _ in $(seq 1 100); do
    server_answers && return 0
    sleep 0.1
  done
  return 1
}

stop_daemon() {
  if [ -f "$FB_PIDFILE" ]; then
    as_root start-stop-daemon --stop --pidfile "$FB_PIDFILE" --exec /usr/sbin/firebird \
      --retry TERM/20/KILL/5 >/dev/null || true
    as_root rm -f "$FB_PIDFILE"
  fi
  if server_process_running; then
    as_root pkill -x firebird || true
    for _ in $(seq 1 50); do server_process_running || break; sleep 0.1; done
  fi
}

case "${1:-}" in
  start)
    prepare_data_dir
    if server_answers; then echo running; exit 0; fi
    # A server that runs but refuses our password, or none at all: make the
    # password right while it is stopped, then start it.
    server_process_running && stop_daemon
    reset_sysdba_password
    start_daemon || { echo "The Firebird server did not come up on 127.0.0.1:3050" >&2; exit 1; }
    echo started
    ;;
  stop)
    stop_daemon
    ;;
  status)
    server_answers && echo running || { echo stopped; exit 1; }
    ;;
  *)
    echo "usage: $0 start|stop|status" >&2; exit 2
    ;;
esac
