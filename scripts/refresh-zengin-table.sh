#!/usr/bin/env bash
# Refreshes the bank and branch table the program checks codes against:
# data/zengin.tsv, made from the npm package zengin-code (MIT licence), every
# bank code with its name and kana and every branch code with its name and
# kana under it.  The build puts the file beside the program, which reads it
# when it first needs a bank's name.  Needs npm and node; the build needs
# neither.
#
#   scripts/refresh-zengin-table.sh [VERSION]    (default: the latest)
set -euo pipefail
. "$(dirname "$0")/common.sh"

package="zengin-code${1:+@$1}"
target="$REPO_DIR/data/zengin.tsv"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm pack --silent "$package" >pack.txt)
tar xzf "$work/$(tail -n1 "$work/pack.txt")" -C "$work"
version=$(node -p 'require(process.argv[1]).version' "$work/package/package.json")
node -e '
  const [data, version, target] = process.argv.slice(1);
  const banks = require(data);
  // "zengin-code<TAB>version", then one line a bank ("BBBB<TAB>name<TAB>kana")
  // followed by one a branch of it ("RRR<TAB>name<TAB>kana"), in code order.
  const field = (text) => {
    if (/[\t\r\n]/.test(text)) throw new Error("a tab or line end in " + JSON.stringify(text));
    return text;
  };
  const lines = ["zengin-code\t" + version];
  for (const code of Object.keys(banks).sort()) {
    const bank = banks[code];
    lines.push([code, field(bank.name), field(bank.kana)].join("\t"));
    for (const b of Object.keys(bank.branches).sort())
      lines.push([b, field(bank.branches[b].name), field(bank.branches[b].kana)].join("\t"));
  }
  require("fs").writeFileSync(target, lines.join("\n") + "\n");
' "$work/package/lib/zengin-data.js" "$version" "$target"
echo "zengin-code $version: $(grep -c '' "$target") lines written to ${target#"$REPO_DIR"/}."
