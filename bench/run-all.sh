#!/usr/bin/env bash
# Builds the tree in Release and prints every performance figure as one table:
# measure, ours, reference, ratio, goal. Each benchmark compares side by side in one run.
#
#   bench/run-all.sh            build into build-release/ and run everything
#   TOVIX_BENCH_BUILD=dir       another build directory
#   TOVIX_BENCH_SKIP_BUILD=1    use the build as it is
#   TOVIX_BENCH_JOBS=N          parallel compile jobs (default: all processors)
#
# It runs under its own X server (Xvfb) and, when weston and Qt's Wayland plugin are installed,
# also under a headless Wayland compositor; in a private session bus with an unlocked keyring, as
# on a desktop; with private XDG folders, so nothing touches the user's own settings.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TOVIX_BENCH_BUILD:-$root/build-release}
. "$root/scripts/session.sh"

if [ -z "${TOVIX_BENCH_INSIDE:-}" ]; then
  if [ -z "${TOVIX_BENCH_SKIP_BUILD:-}" ]; then
    echo "building Release into $build"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVIX_WERROR=ON >/dev/null
    cmake --build "$build" -j"${TOVIX_BENCH_JOBS:-$(nproc)}" >/dev/null
  fi
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  use_private_folders "$work"
  export TOVIX_BENCH_INSIDE=1 TOVIX_BENCH_WORK=$work TOVIX_BENCH_BUILD=$build
  exec dbus-run-session -- "$0" "$@"
fi

work=$TOVIX_BENCH_WORK
unlock_keyring tovix-bench
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
export QT_LOGGING_RULES="qt.webenginecontext.info=false"
figures=$work/figures.tsv
: >"$figures"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

start_xvfb "$work"
pids+=("$xvfb_pid")

# Runs a program, keeps its figure rows, shows the rest as it comes.
run() {
  echo "== $*"
  "$@" 2>&1 | tee "$work/out.txt" | grep -v $'^figure\t' || true
  grep $'^figure\t' "$work/out.txt" >>"$figures" || true
}

# The worst stall a suite prints, against the 16 ms of a frame at 60 Hz.
stall_row() {
  local label=$1 output=$2 pattern=$3 value
  value=$(grep -oE "$pattern" "$output" | grep -oE '[0-9]+\.[0-9]+' | head -1 || true)
  if [ -n "$value" ]; then
    awk -v label="$label" -v v="$value" 'BEGIN { printf "figure\t%s\t%s ms\t16 ms (a frame)\t%.2f\t<= 16 ms\n", label, v, v / 16 }' >>"$figures"
  else
    printf 'figure\t%s\tdid not run\t-\t-\t<= 16 ms\n' "$label" >>"$figures"
  fi
}

run "$build/bench/startup/tovix-startup-probe"
if command -v weston >/dev/null && ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1; then
  weston --backend=headless-backend.so --socket=tovix-bench --width=1920 --height=1200 >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do [ -S "$XDG_RUNTIME_DIR/tovix-bench" ] && break; sleep 0.05; done
  # The headless compositor has no seat: Qt's Wayland text input would crash without one.
  # An absolute address: the probe gives its runs private runtime folders.
  WAYLAND_DISPLAY=$XDG_RUNTIME_DIR/tovix-bench QT_QPA_PLATFORM=wayland QT_IM_MODULE=compose run "$build/bench/startup/tovix-startup-probe"
else
  echo "== weston or Qt's Wayland plugin missing: no Wayland figures"
fi
QT_QPA_PLATFORM=offscreen run "$build/bench/network/bench_network"
QT_QPA_PLATFORM=offscreen run "$build/bench/markdown/bench_markdown"
QT_QPA_PLATFORM=offscreen run "$build/bench/grid/bench_grid"
QT_QPA_PLATFORM=offscreen run "$build/bench/tasklist/bench_tasklist"
QT_QPA_PLATFORM=offscreen run "$build/bench/paint/bench_paint"
echo "== stall suites under Xvfb"
QT_QPA_PLATFORM=xcb "$build/tests/UIKit/tst_RemoteImageGrid" sixHundredPicturesIntoAGrid >"$work/grid.txt" 2>&1 || true
QT_QPA_PLATFORM=xcb "$build/tests/overlay/tst_Toasts" manyToastsFromFourThreadsNeverStallTheGuiThread >"$work/toasts.txt" 2>&1 || true
grep -hE "stall" "$work/grid.txt" "$work/toasts.txt" || true
stall_row "600-picture grid filling, worst GUI stall (Xvfb)" "$work/grid.txt" 'worst stall [0-9.]+ ms'
stall_row "opening a 600-picture grid, worst GUI stall (Xvfb)" "$work/grid.txt" 'opening the grid: worst stall [0-9.]+'
stall_row "  the window's show() of its 600 cells, in one call (Xvfb)" "$work/grid.txt" 'in one call: show [0-9.]+'
stall_row "  setting the 600 addresses, in one call (Xvfb)" "$work/grid.txt" '600 addresses [0-9.]+'
stall_row "1,000 toasts from four threads, queued then shown, worst GUI stall (Xvfb)" "$work/toasts.txt" '[0-9.]+ ms with them shown'
echo "== the product journey under Xvfb"
QT_QPA_PLATFORM=xcb QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu TOVIX_TEST_SOURCE_DIR=$root \
  "$build/tests/e2e/tst_ProductJourney" >"$work/journey.txt" 2>&1 || true
grep -E "worst GUI stall|signed-in window|for a processor|^(FAIL|Totals)" "$work/journey.txt" | grep -v $'^figure\t' || true
grep $'^figure\t' "$work/journey.txt" >>"$figures" || true

echo
echo "Summary (medians; ratio is ours / reference unless the goal reads otherwise)"
{
  printf 'measure\tours\treference\tratio\tgoal\n'
  cut -f2- "$figures"
} | awk -F'\t' '{ for (i = 1; i <= NF; ++i) { cell[NR, i] = $i; if (length($i) > w[i]) w[i] = length($i) } n = NR; c = NF > c ? NF : c }
      END { for (r = 1; r <= n; ++r) { line = ""; for (i = 1; i <= c; ++i) line = line sprintf("%-" w[i] + 2 "s", cell[r, i]); print line } }'
