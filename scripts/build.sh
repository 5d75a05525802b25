#!/usr/bin/env bash
# Configures and builds the program, the tests and the benchmarks.
set -euo pipefail
. "$(dirname "$0")/common.sh"
cmake -S "$REPO_DIR" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"
