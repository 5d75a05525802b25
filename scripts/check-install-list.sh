#!/usr/bin/env bash
# Checks that the packages scripts/install-deps.sh installs bring every Debian
# package that the build, the program, the tests and the scripts use, so that
# a new machine builds and passes the tests with nothing installed by hand.
# A machine that already had a package from earlier work would hide its
# absence from the list; this check does not depend on what else is there.
#
# Run after scripts/build.sh (test.sh does).  It maps to their packages, with
# dpkg -S:
#   - every CMake file that a fresh configure into a scratch folder reads
#     (traced), which includes the package configurations that other ones
#     load in turn (Qt6ChartsConfig.cmake loads Qt6OpenGLConfig.cmake);
#   - the .pc files of the pkg-config modules that configure asked for, with
#     the modules those require;
#   - the headers the compiler read (its dependency files in the build
#     folder) and the libraries the link commands name;
#   - the shared libraries that every executable of the build folder loads
#     (ldd), and those of the Qt plugins the program loads at run time;
#   - the outside commands that the scripts and the tests run (TOOLS below),
#     the Python modules that the repository's Python scripts import, and the
#     fonts that the printed documents ask for by name.
# Each such package has to be in the list, or among the packages the listed
# ones depend on (Depends and Pre-Depends, recursively; Recommends are not
# installed).  Packages that every Debian system has, those marked Essential
# or of priority "required", count as there, with what they depend on.  Files
# that no package owns (the build folder, /usr/local, a pyenv) are not
# checked.
#
#   scripts/check-install-list.sh
#
# INSTALL_LIST names another file to read the PACKAGES array from (to see the
# check fail on a list with a package taken out).
set -euo pipefail
. "$(dirname "$0")/common.sh"

list_file="${INSTALL_LIST:-$REPO_DIR/scripts/install-deps.sh}"
list_name="scripts/install-deps.sh"
[ -n "${INSTALL_LIST:-}" ] && list_name="$INSTALL_LIST"

# The outside commands that the scripts (run.sh, test.sh, scripts/), the tests
# and the benchmarks run.  A name is looked up on PATH, a path is taken as it
# is (the tests run /usr/bin/python3 by its path, whatever PATH says).
TOOLS=(
  cmake ctest pkg-config              # scripts/build.sh, test.sh
  fc-list fc-match                    # the configure step (the IPAex fonts), this check
  isql-fb fbsvcmgr gfix               # scripts/firebird.sh, demo-database.sh, tests, benchmarks
  /usr/sbin/firebird start-stop-daemon # the server that scripts/firebird.sh starts
  /usr/bin/python3                    # tools/*.py (demo, print fonts), tests/grid/read_xls.py
  xvfb-run Xvfb xauth                 # run.sh without a display (xvfb-run runs the other two)
  import                              # the screenshot command that run.sh prints
  pdftotext pdffonts pdftoppm         # tests/support/pdf_reader.h
  locale locale-gen                   # scripts/install-deps.sh (the ja_JP.UTF-8 locale)
  flock bash find mktemp sed tr cut seq # what the scripts run besides
)
# The Qt plugins the program loads at run time, which ldd does not show.
QT_PLUGINS=(
  sqldrivers/libqsqlibase.so          # the Firebird connection
  platforms/libqxcb.so                # a window on X (run.sh, under Xvfb too)
  platforms/libqoffscreen.so          # the tests
)
# The font families that the printed documents ask for (src/document).
FONTS=(IPAexGothic IPAexMincho)

[ -f "$list_file" ] || { echo "No install list at $list_file." >&2; exit 1; }
PACKAGES=()
eval "$(sed -n '/^PACKAGES=(/,/^)/p' "$list_file")"
[ ${#PACKAGES[@]} -gt 0 ] || { echo "No PACKAGES array in $list_file." >&2; exit 1; }
[ -x "$BUILD_DIR/program/hoseikyu" ] ||
  { echo "No build in $BUILD_DIR: run scripts/build.sh first." >&2; exit 1; }

trap 'echo "scripts/check-install-list.sh: a command failed at line $LINENO." >&2' ERR
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
problems=()
# Lines "file<TAB>what uses it" for the files to map to their packages.
needed="$work/needed"
: >"$needed"
need() { printf '%s\t%s\n' "$1" "$2" >>"$needed"; }

# --- The packages the list brings -------------------------------------------
# Walked over what dpkg has installed here: of alternatives, the first one
# installed counts; a virtual package counts through its installed providers.
printf '%s\n' "${PACKAGES[@]}" >"$work/listed"
dpkg-query -W -f='${Package}\t${db:Status-Status}\t${Essential}\t${Priority}\t${Pre-Depends}, ${Depends}\t${Provides}\n' |
  awk -F'\t' -v listed="$work/listed" '
    function bare(s) { gsub(/\([^)]*\)|\[[^]]*\]|<[^>]*>/, "", s); gsub(/[ \t]/, "", s); sub(/:.*/, "", s); return s }
    BEGIN { while ((getline p < listed) > 0) { p = bare(p); if (p != "") queue[++n] = p } }
    $2 != "installed" { next }
    {
      installed[$1] = 1; deps[$1] = $5
      if ($3 == "yes" || $4 == "required") queue[++n] = $1
      np = split($6, prov, ",")
      for (i = 1; i <= np; i++) { v = bare(prov[i]); if (v != "") providers[v] = providers[v] " " $1 }
    }
    END {
      for (h = 1; h <= n; h++) {
        p = queue[h]
        if (p in seen) continue
        seen[p] = 1
        if (p in installed) { print p } else if (p in providers) {
          k = split(providers[p], real, " ")
          for (j = 1; j <= k; j++) queue[++n] = real[j]
          continue
        } else continue
        nd = split(deps[p], dep, ",")
        for (i = 1; i <= nd; i++) {
          na = split(dep[i], alt, "|")
          for (j = 1; j <= na; j++) {
            a = bare(alt[j])
            if (a in installed || a in providers) { queue[++n] = a; break }
          }
        }
      }
    }' | sort -u >"$work/brought"

# --- The CMake files a fresh configure reads, and its pkg-config modules ----
if ! cmake -S "$REPO_DIR" -B "$work/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    --trace-format=json-v1 --trace-redirect="$work/trace.json" >"$work/configure.log" 2>&1; then
  cat "$work/configure.log" >&2
  echo "The configure step failed in a scratch folder; its output is above." >&2
  exit 1
fi
grep -o '"file":"[^"]*"' "$work/trace.json" | sed 's/^"file":"//; s/"$//' | sort -u |
  while read -r f; do need "$f" "which the configure step reads"; done

pkg_config=$(sed -n 's/^PKG_CONFIG_EXECUTABLE:FILEPATH=//p' "$work/build/CMakeCache.txt")
modules=$(sed -n 's/^__pkg_config_arguments_[^:]*:INTERNAL=//p' "$work/build/CMakeCache.txt" |
  tr ';' '\n' | grep -vxE 'REQUIRED|QUIET|IMPORTED_TARGET|GLOBAL|NO_CMAKE_PATH|NO_CMAKE_ENVIRONMENT_PATH|' |
  sed 's/[<>=].*//' || true)
declare -A module_seen=()
while [ -n "$modules" ]; do
  next_modules=""
  for m in $modules; do
    [ -n "${module_seen[$m]:-}" ] && continue
    module_seen[$m]=1
    if pc=$("$pkg_config" --path "$m" 2>/dev/null); then
      need "$pc" "the pkg-config module $m, which the configure step uses"
      next_modules+=" $("$pkg_config" --print-requires --print-requires-private "$m" 2>/dev/null | awk '{print $1}' | tr '\n' ' ')"
    else
      problems+=("the pkg-config module $m, which the configure step uses, is not installed")
    fi
  done
  modules=$next_modules
done

# The files the project's own find_library and find_program calls found.
{ grep -ohE '\bfind_(library|program|file)\([A-Za-z0-9_]+' "$REPO_DIR/CMakeLists.txt" \
    "$REPO_DIR"/*/CMakeLists.txt || true; } | sed 's/.*(//' | sort -u |
  while read -r var; do
    f=$(sed -n "s/^$var:FILEPATH=//p" "$work/build/CMakeCache.txt")
    if [ -f "$f" ]; then need "$f" "which the configure step finds as $var"; fi
  done
# What the build rules depend on and run (the fonts the print fonts are made
# from, the programs custom commands run), as the fresh configure wrote them.
find "$work/build" -name build.make -type f -print0 | xargs -0 -r cat | { grep -v '^#' || true; } |
  tr ' :' '\n\n' | { grep '^/' || true; } | sort -u |
  while read -r f; do
    case "$f" in "$REPO_DIR"/* | "$BUILD_DIR"/* | "$work"/*) continue ;; esac
    if [ -f "$f" ]; then need "$f" "which the build rules use"; fi
  done

# --- Headers the compiler read, libraries the links name --------------------
find "$BUILD_DIR" -path '*/CMakeFiles/*' \( -name '*.d' -o -name 'link.txt' \) -type f -print0 |
  xargs -0 -r cat | tr ' \\:' '\n\n\n' | { grep '^/' || true; } | sort -u |
  while read -r f; do
    case "$f" in "$REPO_DIR"/* | "$BUILD_DIR"/*) continue ;; esac
    if [ -f "$f" ]; then need "$f" "which the build compiles or links with"; fi
  done

# --- Shared libraries the executables load -----------------------------------
executables=()
while IFS= read -r -d '' f; do
  if [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = 177ELF ]; then executables+=("$f"); fi
done < <(find "$BUILD_DIR" -path '*/CMakeFiles' -prune -o -type f -perm -u+x -print0)
qt_dir=$(ldd "$BUILD_DIR/program/hoseikyu" 2>/dev/null |
  sed -n 's/.*libQt6Core\.so\.6 => \(.*\)\/libQt6Core\.so\.6 .*/\1/p' || true)
[ -n "$qt_dir" ] || { echo "ldd does not show where $BUILD_DIR/program/hoseikyu loads Qt from." >&2; exit 1; }
for p in "${QT_PLUGINS[@]}"; do
  if [ -f "$qt_dir/qt6/plugins/$p" ]; then
    executables+=("$qt_dir/qt6/plugins/$p")
    need "$qt_dir/qt6/plugins/$p" "a Qt plugin that the program loads"
  else
    problems+=("the Qt plugin $p, which the program loads, is not installed ($qt_dir/qt6/plugins)")
  fi
done
for exe in "${executables[@]}"; do
  shown=${exe#"$BUILD_DIR"/}
  while read -r line; do
    case "$line" in
      *"=> not found"*) problems+=("${line%% *} (loaded by $shown) is not found") ;;
      *"=> /"*) lib=${line#*=> }; need "${lib%% (*}" "loaded by $shown" ;;
      /*) need "${line%% (*}" "loaded by $shown" ;;
    esac
  done < <(ldd "$exe" 2>/dev/null)
done

# --- Outside commands, Python modules, fonts --------------------------------
for t in "${TOOLS[@]}"; do
  if path=$(command -v "$t"); then
    need "$path" "the command $t that the scripts or the tests run"
  else
    problems+=("the command $t, which the scripts or the tests run, is not installed")
  fi
done

find "$REPO_DIR/scripts" "$REPO_DIR/tests" "$REPO_DIR/tools" "$REPO_DIR/bench" -name '*.py' -type f |
  while read -r py; do
    sed -nE 's/^[[:space:]]*import[[:space:]]+([^#]+)/\1/p; s/^[[:space:]]*from[[:space:]]+([A-Za-z_][A-Za-z0-9_.]*)[[:space:]]+import.*/\1/p' "$py" |
      tr ',' '\n' | awk '{print $1}' | cut -d. -f1 | sed "s|\$|\t${py#"$REPO_DIR"/}|"
  done | sort -u >"$work/imports"
if [ -s "$work/imports" ]; then
  # Isolated (-I): a module installed only for one user does not count.
  # A module beside the script is the repository's own.
  /usr/bin/python3 -I -c '
import importlib.util, os, sys
for line in sys.stdin:
    name, script = line.rstrip("\n").split("\t")
    beside = os.path.join(sys.argv[1], os.path.dirname(script), name)
    if os.path.exists(beside + ".py") or os.path.isdir(beside):
        continue
    spec = importlib.util.find_spec(name)
    if spec is None:
        print("missing\t%s\t%s" % (name, script))
    elif spec.origin and spec.origin.startswith("/"):
        print("file\t%s\t%s" % (spec.origin, "the Python module %s that %s imports" % (name, script)))
' "$REPO_DIR" <"$work/imports" >"$work/modules"
  while IFS=$'\t' read -r kind a b; do
    if [ "$kind" = missing ]; then
      problems+=("the Python module $a, which $b imports, is not installed")
    else
      need "$a" "$b"
    fi
  done <"$work/modules"
fi

if command -v fc-match >/dev/null; then
  for font in "${FONTS[@]}"; do
    IFS=$'\t' read -r family file < <(fc-match -f '%{family}\t%{file}\n' "$font")
    if [[ ",$family," == *",$font,"* ]]; then
      need "$file" "the font $font that the printed documents use"
    else
      problems+=("the font $font, which the printed documents use, is not installed")
    fi
  done
else
  problems+=("fc-match (fontconfig) is not there to find the fonts ${FONTS[*]}")
fi

# --- Map the files to their packages -----------------------------------------
# A file is looked up as it is named, then by its real path, each also with
# /usr taken off or put on (dpkg may list /bin/x for /usr/bin/x).
cut -f1 "$needed" | sort -u >"$work/files"
xargs -d '\n' -r realpath -m <"$work/files" >"$work/real"
paste "$work/files" "$work/real" |
  awk -F'\t' '{
    n = 0; c[++n] = $1; c[++n] = $2
    for (i = 1; i <= 2; i++) { if (c[i] ~ /^\/usr\//) c[++n] = substr(c[i], 5); else c[++n] = "/usr" c[i] }
    for (i = 1; i <= n; i++) print $1 "\t" c[i]
  }' >"$work/candidates"
cut -f2 "$work/candidates" | sort -u | xargs -d '\n' -r dpkg -S 2>/dev/null |
  grep -v '^diversion by' >"$work/owners" || true

awk -F'\t' -v brought="$work/brought" -v owners="$work/owners" -v needed="$needed" -v list="$list_name" '
  BEGIN {
    while ((getline p < brought) > 0) have[p] = 1
    while ((getline l < owners) > 0) {
      i = index(l, ": "); path = substr(l, i + 2); pk = substr(l, 1, i - 1)
      gsub(/:[a-z0-9]+/, "", pk); gsub(/ /, "", pk)
      if (path in owner) owner[path] = owner[path] "," pk; else owner[path] = pk
    }
    while ((getline l < needed) > 0) {
      split(l, f, "\t"); if (!(f[1] in why)) why[f[1]] = f[2]
    }
  }
  # candidates: file, candidate path (in order)
  !($1 in resolved) && ($2 in owner) { resolved[$1] = owner[$2]; listed_as[$1] = $2 }
  END {
    for (file in resolved) {
      n = split(resolved[file], by, ",")
      ok = 0
      for (i = 1; i <= n; i++) if (by[i] in have) ok = 1
      if (ok) continue
      p = by[1]
      # The file named is a package configuration when there is one.
      key = (file ~ /([Cc]onfig\.cmake|\.pc)$/ ? "0" : "1") listed_as[file]
      if (!(p in first) || key < firstkey[p]) { first[p] = file; firstkey[p] = key }
      count[p]++
    }
    for (p in first) {
      more = count[p] > 1 ? sprintf("; %d more files of it are used", count[p] - 1) : ""
      printf "%s (needed by %s, %s%s) is not brought by %s\n", p, listed_as[first[p]], why[first[p]], more, list
    }
  }' "$work/candidates" | sort >"$work/missing"

mapfile -t missing <"$work/missing"
if [ ${#missing[@]} -eq 0 ] && [ ${#problems[@]} -eq 0 ]; then
  echo "Install list complete: the ${#PACKAGES[@]} packages of $list_name bring every package the build, the program, the tests and the scripts use."
  exit 0
fi
for line in "${missing[@]}" "${problems[@]}"; do echo "$line" >&2; done
exit 1
