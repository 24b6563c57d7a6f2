#!/usr/bin/env bash
# Installs what is missing, builds, starts the local service when it exists, registers Tovix as the
# user's handler of drovane: and tovix: links, and runs the real window against the service.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
export TOVIX_BUILD_DIR=${TOVIX_BUILD_DIR:-$root/build}
"$root/scripts/build.sh"
app=$TOVIX_BUILD_DIR/src/app/tovix

# The desktop entry and the icon, for this user only (never system-wide): links opened from a
# browser or with xdg-open reach the running window.
register_links() {
  local data=${XDG_DATA_HOME:-$HOME/.local/share}
  mkdir -p "$data/applications" "$data/icons/hicolor/scalable/apps"
  # Quoted only when it must be: the generic xdg-open takes the first word of Exec as it stands.
  local exec=$app
  case $app in *[[:space:]\"\'\\]*) exec="\"$app\"" ;; esac
  sed "s|^Exec=tovix |Exec=$exec |" "$root/resources/app.tovix.Tovix.desktop" >"$data/applications/app.tovix.Tovix.desktop"
  cp "$root/resources/appicon/app.tovix.Tovix.svg" "$data/icons/hicolor/scalable/apps/"
  for png in "$TOVIX_BUILD_DIR"/src/app/icons/*/app.tovix.Tovix.png; do
    [ -f "$png" ] || continue
    size=$(basename "$(dirname "$png")")
    mkdir -p "$data/icons/hicolor/${size}x${size}/apps"
    cp "$png" "$data/icons/hicolor/${size}x${size}/apps/"
  done
  if command -v xdg-mime >/dev/null; then
    xdg-mime default app.tovix.Tovix.desktop x-scheme-handler/drovane x-scheme-handler/tovix
  else
    echo "xdg-mime is missing: drovane: and tovix: links will not reach Tovix" >&2
  fi
  command -v update-desktop-database >/dev/null && update-desktop-database -q "$data/applications" || true
}
register_links

service=$TOVIX_BUILD_DIR/localservice/tovix-local-service
if [ -x "$service" ] && [ -z "${TOVIX_API_ORIGIN:-}" ]; then
  log=$(mktemp)
  # The built-in origins point at port 8787: a link that starts Tovix afresh finds the service there.
  start_service() {
    "$service" --port "$1" >"$log" 2>&1 &
    service_pid=$!
    for _ in $(seq 100); do
      origin=$(sed -n 's/^listening on \(http:\/\/127\.0\.0\.1:[0-9]*\).*/\1/p' "$log" | head -n1)
      [ -n "$origin" ] && return 0
      kill -0 "$service_pid" 2>/dev/null || return 1
      sleep 0.1
    done
    return 1
  }
  origin=
  start_service "${TOVIX_SERVICE_PORT:-8787}" || start_service 0 || true
  trap 'kill $service_pid 2>/dev/null || true; rm -f "$log"' EXIT
  [ -n "${origin:-}" ] || { echo "the local service did not start:" >&2; cat "$log" >&2; exit 1; }
  export TOVIX_API_ORIGIN=$origin TOVIX_LOGIN_ORIGIN=$origin TOVIX_HELP_ORIGIN=$origin
  export TOVIX_UPDATE_FEED=${TOVIX_UPDATE_FEED:-$origin/updates/feed.json}
  echo "local service at $origin"
fi
"$app" "$@"
