#!/usr/bin/env bash
# Configures and builds from scratch in build/ (one configuration, Debug with warnings).
set -euo pipefail
cd "$(dirname "$0")/.."
rm -rf build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build build --parallel "$(nproc)"
