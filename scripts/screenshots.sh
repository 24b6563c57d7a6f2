#!/usr/bin/env bash
# Writes a picture of every screen of a person's day (sign-in, window, new task, upload, tasks,
# stickers, account, settings, help pages) in light and dark, Chinese and English, under its own
# X server, into one folder: build/screenshots/ unless one is given. Builds what it runs first.
#
#   scripts/screenshots.sh [folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/session.sh"
build=${TOVIX_BUILD_DIR:-$root/build}
out=$(mkdir -p "${1:-$build/screenshots}" && cd "${1:-$build/screenshots}" && pwd)

# Each suite and the functions of it that take the pictures.
shots=(
  "tst_AccountScreenshot"
  "tst_ShellScreenshot"
  "tst_AccountViewsJourney writeScreenshots"
  "tst_NewTaskScreenshots"
  "tst_FaceSwapScreenshots"
  "tst_TaskScreenshots"
  "tst_EmojiScreenshots"
  "tst_MarkdownScreenshot"
)
targets=()
for shot in "${shots[@]}"; do targets+=("${shot%% *}"); done
[ -d "$build" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" --target "${targets[@]}" >/dev/null

if [ -z "${TOVIX_SHOTS_INSIDE:-}" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  use_private_folders "$work"
  export TOVIX_SHOTS_INSIDE=1 TOVIX_SHOTS_WORK=$work TOVIX_BUILD_DIR=$build
  dbus-run-session -- "$0" "$out"
  exit
fi

work=$TOVIX_SHOTS_WORK
unlock_keyring tovix-shots
start_xvfb "$work"
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
export QT_QPA_PLATFORM=xcb TOVIX_TEST_SOURCE_DIR=$root
export QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu QT_LOGGING_RULES="qt.webenginecontext.info=false"
unset WAYLAND_DISPLAY

failed=()
for shot in "${shots[@]}"; do
  read -r suite functions <<<"$shot"
  binary=$(find "$build/tests" -name "$suite" -type f -perm -u+x | head -1)
  echo "== $suite"
  # shellcheck disable=SC2086 # the functions are separate arguments
  (cd "$out" && "$binary" $functions >"$work/$suite.log" 2>&1) || { failed+=("$suite"); tail -20 "$work/$suite.log"; }
done
echo "$(find "$out" -name '*.png' | wc -l) pictures in $out"
[ ${#failed[@]} -eq 0 ] || { echo "failed: ${failed[*]}"; exit 1; }
