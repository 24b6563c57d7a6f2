#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless. Extra args go to ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/session.sh"
"$root/scripts/setup.sh"

export TOVIX_BUILD_DIR=${TOVIX_BUILD_DIR:-$root/build}
"$root/scripts/build.sh" -DTOVIX_WERROR=ON

# Private folders for the run, so no test touches the user's own settings, keyring or caches.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
use_private_folders "$work"
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
export QT_LOGGING_RULES="qt.webenginecontext.info=false;qt.webenginecontext.debug=false"

# One session bus with an unlocked keyring serves the credential-store suites.
dbus-run-session -- bash -c '
  . "$0"
  unlock_keyring tovix-test
  ctest --test-dir "$TOVIX_BUILD_DIR" --output-on-failure -j"$(nproc)" "$@"
' "$root/scripts/session.sh" "$@"

# The benchmarks are built in Release (only their targets), so a break there shows at once.
if [ -z "${TOVIX_SKIP_RELEASE:-}" ]; then
  rel=$root/build-release
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
  cmake -S "$root" -B "$rel" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVIX_WERROR=ON >/dev/null
  cmake --build "$rel" -j"$(nproc)" --target bench
fi

# Sanitizer build of the suites that take untrusted input.
if [ -z "${TOVIX_SKIP_SANITIZE:-}" ] && grep -rqs --include=CMakeLists.txt 'LABELS.*sanitize' "$root/tests"; then
  san=$root/build-sanitize
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
  cmake -S "$root" -B "$san" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVIX_WERROR=ON -DTOVIX_SANITIZE=ON \
        -DTOVIX_BUILD_BENCH=OFF >/dev/null
  # Test names are their target names: build only what the sanitized run needs.
  mapfile -t targets < <(ctest --test-dir "$san" -N -L sanitize | sed -n 's/^ *Test *#[0-9]*: *//p')
  [ ${#targets[@]} -gt 0 ] && cmake --build "$san" -j"$(nproc)" --target "${targets[@]}"
  ctest --test-dir "$root/build-sanitize" --output-on-failure -j"$(nproc)" -L sanitize
fi
