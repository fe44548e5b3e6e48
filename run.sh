#!/usr/bin/env bash
# Installs what is missing, builds Release incrementally in build-release/ and starts Kestrova.
# With nothing changed since the last run, it starts within seconds.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
./scripts/build.sh build-release Release -DBUILD_TESTING=OFF -DKESTROVA_BENCH=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY is not set), so Kestrova cannot open its windows."
  echo "Start it under a virtual display instead:"
  echo "    xvfb-run -a -s '-screen 0 1920x1080x24' ./build-release/kestrova_desk"
  echo "or take screenshots of it with: ./scripts/tour"
  exit 2
fi
# The capsule bar's own program, kestrova_capsule, is built beside it and started by it.
exec ./build-release/kestrova_desk "$@"
