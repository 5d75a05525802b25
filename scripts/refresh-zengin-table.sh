#!/usr/bin/env bash
# Refreshes the bank and branch table the program checks codes against:
# src/ledger/accounts/zengin_table.cpp, made from the npm package zengin-code
# (MIT licence), every bank code with its name and kana and every branch code
# with its name and kana under it.  Needs npm and node; the build needs neither.
#
#   scripts/refresh-zengin-table.sh [VERSION]    (default: the latest)
set -euo pipefail
. "$(dirname "$0")/common.sh"

package="zengin-code${1:+@$1}"
target="$REPO_DIR/src/ledger/accounts/zengin_table.cpp"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm pack --silent "$package" >pack.txt)
tar xzf "$work/$(tail -n1 "$work/pack.txt")" -C "$work"
version=$(node -p 'require(process.argv[1]).version' "$work/package/package.json")
node -e '
  const [data, version, target] = process.argv.slice(1);
  const banks = require(data);
  // One line a bank ("BBBB name<TAB>kana"), then one a branch ("RRR
  // name<TAB>kana"), in code order: the table the program parses once.
  const lines = [];
  for (const code of Object.keys(banks).sort()) {
    const bank = banks[code];
    lines.push(code + " " + bank.name + "\t" + bank.kana);
    for (const b of Object.keys(bank.branches).sort())
      lines.push(b + " " + bank.branches[b].name + "\t" + bank.branches[b].kana);
  }
  const text = lines.join("\n");
  // Raw string pieces under 60,000 bytes each, cut at line ends.
  const pieces = [];
  let rest = text;
  while (rest.length) {
    let cut = Math.min(rest.length, 20000);
    if (cut < rest.length) cut = rest.lastIndexOf("\n", cut) + 1;
    pieces.push(rest.slice(0, cut));
    rest = rest.slice(cut);
  }
  const out = [
    "// Made by scripts/refresh-zengin-table.sh from the npm package zengin-code " + version,
    "// (MIT licence, https://github.com/zengin-code); do not edit by hand.",
    "#include \"ledger/accounts/zengin_table.h\"",
    "",
    "const char kZenginVersion[] = \"" + version + "\";",
    "",
    "const char* const kZenginTablePieces[] = {",
    ...pieces.map((p) => "R\"zengin(" + p + ")zengin\","),
    "    nullptr};",
    "",
  ];
  require("fs").writeFileSync(target, out.join("\n"));
' "$work/package/lib/zengin-data.js" "$version" "$target"
echo "zengin-code $version: $(grep -c '' "$target") lines written to ${target#"$REPO_DIR"/}."
