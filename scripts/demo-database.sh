#!/usr/bin/env bash
# Makes a demo database of the billing product on the local Firebird server
# when it is not there yet: the product's tables filled with generated
# patients, providers and 14 months of claims, and the program's ledger with
# the last twelve billing months imported and paid through the program's
# books (build/demo_ledger), as its screens import and store them, so the
# balance list opens onto live balances.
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
#
# The script drops, through the server, only a database it made itself (it
# carries the script's comment); any other file at the path, a database or
# not, is left as it is and the script stops with a message.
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

# The comment every demo database carries: how the script knows its own.
demo_mark="Demo database made by scripts/demo-database.sh"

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

# The database's comment; fails when the server cannot open a database there.
database_comment() {
  echo "SET HEADING OFF; SELECT CAST(RDB\$DESCRIPTION AS VARCHAR(200)) FROM RDB\$DATABASE;" |
    isql "$database" 2>/dev/null | sed -e 's/[[:space:]]*$//' -e '/^$/d'
}

drop_own_database() {
  echo "DROP DATABASE;" | isql "$database" >/dev/null && return
  echo "The demo database $db_path could not be dropped." >&2
  return 1
}

# Clears the way for a new demo database: an earlier demo is dropped; a
# database of anything else stops the script.  A path the server cannot open
# is left to CREATE DATABASE, which refuses a file that is there.
remove_earlier_demo() {
  local comment
  comment=$(database_comment) || return 0
  [ "$comment" = "$demo_mark" ] && { drop_own_database; return; }
  cat >&2 <<MSG
$db_path is a database that this script did not make; it is left as it is.
Name another file with --path, or drop that database yourself if it is an old
demo that is no longer needed.
MSG
  return 1
}

# Each step is checked by hand: "set -e" does not act inside a function that
# is called as a condition.
made=no
make_database() {
  local sql
  sql=$(mktemp)
  trap 'rm -f "$sql"' RETURN
  echo "Making the demo database $db_path ($patients patients)."
  if ! printf "CREATE DATABASE '%s' PAGE_SIZE 8192 DEFAULT CHARACTER SET SJIS_0208;\nCOMMENT ON DATABASE IS '%s';\nCOMMIT;\n" \
      "$database" "$demo_mark" | isql; then
    echo "A file at $db_path that the server cannot open as a database is left as it is." >&2
    return 1
  fi
  made=yes
  # Writes are forced to disk one by one by default; the bulk load needs
  # that only at its end.
  gfix -write async "$database" || return 1
  isql "$database" -i "$REPO_DIR/sql/product_schema.sql" || return 1
  # isql reads a file much faster than a pipe with long lines.
  /usr/bin/python3 "$REPO_DIR/tools/make_demo_db.py" --patients "$patients" >"$sql" || return 1
  isql "$database" -i "$sql" >/dev/null || return 1
  if [ "$ledger" = yes ]; then
    isql "$database" -i "$REPO_DIR/sql/hoseikyu.sql" || return 1
    # The month's bank statement (03) for 振込入金, beside the program.
    "$BUILD_DIR/demo_ledger" "$FB_HOST/$FB_PORT:$db_path" \
      --transfers-file "$BUILD_DIR/program/demo-furikomi-03.txt" || return 1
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
  # A database left by an interrupted run, or one to be made anew.
  remove_earlier_demo || exit 1
  if ! make_database; then
    if [ "$made" = yes ]; then drop_own_database || true; fi
    echo "The demo database could not be made." >&2
    exit 1
  fi
fi
[ "$write_settings" = yes ] && write_program_settings
exit 0
