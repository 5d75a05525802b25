#!/usr/bin/env bash
# Makes a demo database of the billing product on the local Firebird server
# when it is not there yet: the product's tables filled with generated
# patients, providers and 14 months of claims, and the program's ledger with
# the last twelve billing months imported and paid through the program's own
# screens (build/demo_ledger), so the balance list opens onto live balances.
#
#   demo-database.sh                  the demo database for run.sh, and the
#                                     program's properity.xml pointing at it
#   demo-database.sh --patients 5000 --path /var/lib/firebird/3.0/data/hoseikyu/bench.fdb
#                                     a larger one for benchmarks (no settings
#                                     written); the folder must be writable by
#                                     the server's user "firebird"
#   --force                           makes the database anew even when it exists
#   --no-ledger                       makes it anew without the ledger tables, so
#                                     the program asks to create them at its start
#
# The server must be running (scripts/firebird.sh start); FB_HOST and FB_PORT
# name another one.
set -euo pipefail
. "$(dirname "$0")/common.sh"

db_path="$FB_DATA_DIR/demo.fdb"
patients=200
write_settings=yes
force=no
ledger=yes
while [ $# -gt 0 ]; do
  case "$1" in
    --patients) patients="$2"; shift 2 ;;
    --path) db_path="$2"; write_settings=no; shift 2 ;;
    --force) force=yes; shift ;;
    --no-ledger) ledger=no; force=yes; shift ;;
    *) echo "usage: $0 [--patients N] [--path FILE.fdb] [--force] [--no-ledger]" >&2; exit 2 ;;
  esac
done

database="$FB_HOST/$FB_PORT:$db_path"
# isql and gfix take the login from the environment, not the command line.
export ISC_USER=SYSDBA ISC_PASSWORD="$FIREBIRD_SYSDBA_PASSWORD"

isql() { isql-fb -b -q -ch UTF8 "$@"; }

count_rows() {
  echo "SET HEADING OFF; SELECT COUNT(*) FROM $1;" | isql "$database" 2>/dev/null | tr -d ' \n'
}

# The patients are there, and so is the ledger unless it is not wanted.  A
# database from before the ledger was part of the demo is made anew.
demo_is_complete() {
  local count
  count=$(count_rows PATIENT) || return 1
  [ -n "$count" ] && [ "$count" -gt 0 ] || return 1
  [ "$ledger" = no ] && return 0
  count=$(count_rows ZANDAKA) || return 1
  [ -n "$count" ] && [ "$count" -gt 0 ]
}

# A file that the server cannot open as a database is removed only on the
# local server's machine, where the path names a file here.
drop_database() {
  echo "DROP DATABASE;" | isql "$database" >/dev/null 2>&1 && return
  if [ "$FB_HOST" = 127.0.0.1 ] && [ "$FB_PORT" = 3050 ]; then as_root rm -f "$db_path"; fi
}

# Each step is checked by hand: "set -e" does not act inside a function that
# is called as a condition.
make_database() {
  local sql
  sql=$(mktemp)
  trap 'rm -f "$sql"' RETURN
  echo "Making the demo database $db_path ($patients patients)."
  echo "CREATE DATABASE '$database' PAGE_SIZE 8192 DEFAULT CHARACTER SET SJIS_0208;" | isql || return 1
  # Writes are forced to disk one by one by default; the bulk load needs
  # that only at its end.
  gfix -write async "$database" || return 1
  isql "$database" -i "$REPO_DIR/sql/product_schema.sql" || return 1
  # isql reads a file much faster than a pipe with long lines.
  /usr/bin/python3 "$REPO_DIR/tools/make_demo_db.py" --patients "$patients" >"$sql" || return 1
  isql "$database" -i "$sql" >/dev/null || return 1
  if [ "$ledger" = yes ]; then
    isql "$database" -i "$REPO_DIR/sql/hoseikyu.sql" || return 1
    "$BUILD_DIR/demo_ledger" "$FB_HOST/$FB_PORT:$db_path" || return 1
  fi
  gfix -write sync "$database"
}

xml_escape() {
  local s="$1"
  s="${s//&/&amp;}"; s="${s//</&lt;}"; s="${s//>/&gt;}"
  printf '%s' "$s"
}

# properity.xml as the billing product keeps it, reduced to a few settings
# besides the connection.  An existing file stays as it is: it may have been
# edited to point at another database.
write_program_settings() {
  local file="$BUILD_DIR/program/properity.xml"
  [ -f "$file" ] && return
  mkdir -p "$(dirname "$file")"
  (umask 077 && cat >"$file" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<!-- Demo settings written by scripts/demo-database.sh; delete the file to have it written again. -->
<configuration>
  <properties id="Application">
    <property id="OfficeName">デモ介護サービス事業所</property>
    <property id="BackupFolder">/var/backups/horo</property>
  </properties>
  <group id="Connection">
    <properties id="DBConfig">
      <property id="Server">$(xml_escape "$FB_HOST")</property>
      <property id="Path">$(xml_escape "$db_path")</property>
      <property id="UserName">SYSDBA</property>
      <property id="Password">$(xml_escape "$FIREBIRD_SYSDBA_PASSWORD")</property>
      <property id="CharSet">SJIS_0208</property>
      <property id="Port">$(xml_escape "$FB_PORT")</property>
    </properties>
  </group>
  <properties id="Print">
    <property id="Printer"></property>
  </properties>
</configuration>
EOF
  )
  chmod 600 "$file"
}

if [ "$force" = yes ] || ! demo_is_complete; then
  # A file left by an interrupted run, or one to be made anew.
  drop_database
  if ! make_database; then
    drop_database
    echo "The demo database could not be made." >&2
    exit 1
  fi
fi
[ "$write_settings" = yes ] && write_program_settings
exit 0
