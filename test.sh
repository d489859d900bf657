#!/usr/bin/env bash
# Sets up and runs every test: installs missing packages, builds, runs ctest in parallel
# on Qt's offscreen platform. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j"$(nproc)" --timeout 600
