#!/usr/bin/env bash
# Configures and builds Tovix into $TOVIX_BUILD_DIR (default: build/). Extra args go to cmake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TOVIX_BUILD_DIR:-$root/build}
# Let ccache hit across clones in other folders.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${TOVIX_BUILD_TYPE:-Debug} "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
