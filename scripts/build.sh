#!/usr/bin/env bash
# Configures a build folder once and then builds it incrementally.
#   scripts/build.sh <folder> <build type> [more cmake -D options]
# KESTROVA_JOBS limits the parallel compile jobs (default: one per core).
# The folder is configured again only when the options differ from the last run (CMake itself
# re-runs when a CMakeLists changes).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:?build folder}
type=${2:?build type: Debug, Release or RelWithDebInfo}
shift 2
args=(-G Ninja -DCMAKE_BUILD_TYPE="$type" "$@")
if command -v ccache >/dev/null 2>&1; then
  args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths relative to the checkout, so a fresh clone elsewhere reuses the compiled objects.
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
fi
stamp="$dir/.kestrova-configure"
if [ ! -f "$dir/build.ninja" ] || [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "${args[*]}" ]; then
  cmake -S . -B "$dir" "${args[@]}"
  printf '%s' "${args[*]}" >"$stamp"
fi
cmake --build "$dir" --parallel "${KESTROVA_JOBS:-$(nproc)}"
