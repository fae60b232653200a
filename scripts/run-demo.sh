#!/usr/bin/env bash
# One reception run on a demo company, then a second one that finds nothing new.
# Installs what is missing, builds the program and its stand-in libraries
# into build/ (or $BUILD_DIR) and runs scripts/demo.sh there (demo folder
# <build>/demo).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" >/dev/null
cmake --build "$BUILD" -j"${JOBS:-$(nproc)}" --target ordiniweb extlibs_all
bash scripts/demo.sh "$BUILD"
