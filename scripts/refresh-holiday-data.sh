#!/usr/bin/env bash
# Refreshes the national holidays the tests check core/bank_holidays against:
# tests/debit_request/data/holidays_jp.tsv, one "YYYY-MM-DD<TAB>name" line a
# holiday, made from the npm package @holiday-jp/holiday_jp (MIT licence).
# Needs npm and node; the build and the tests need neither.
#
#   scripts/refresh-holiday-data.sh [VERSION]    (default: the latest)
set -euo pipefail
. "$(dirname "$0")/common.sh"

package="@holiday-jp/holiday_jp${1:+@$1}"
target="$REPO_DIR/tests/debit_request/data/holidays_jp.tsv"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm pack --silent "$package" >pack.txt)
tar xzf "$work/$(tail -n1 "$work/pack.txt")" -C "$work"
version=$(node -p 'require(process.argv[1]).version' "$work/package/package.json")
mkdir -p "$(dirname "$target")"
{
  echo "# @holiday-jp/holiday_jp $version (MIT licence), made by scripts/refresh-holiday-data.sh"
  node -e '
    const m = require(process.argv[1]); const h = m.holidays || m.default || m;
    for (const date of Object.keys(h).sort()) console.log(date + "\t" + h[date].name);
  ' "$work/package/lib/holidays.js"
} >"$target"
echo "@holiday-jp/holiday_jp $version: $(grep -vc '^#' "$target") holidays written to ${target#"$REPO_DIR"/}."
