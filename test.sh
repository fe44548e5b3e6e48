#!/usr/bin/env bash
# Installs what is missing, builds from scratch and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
./scripts/build.sh
cd build
# offscreen is the default for Qt tests; X11 and D-Bus tests wrap themselves.
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure --timeout 180 -j2
