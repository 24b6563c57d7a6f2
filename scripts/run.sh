#!/usr/bin/env bash
# Installs what is missing, builds, starts the local service when it exists, and runs Tovix against it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
export TOVIX_BUILD_DIR=${TOVIX_BUILD_DIR:-$root/build}
"$root/scripts/build.sh"

service=$TOVIX_BUILD_DIR/localservice/tovix-local-service
if [ -x "$service" ] && [ -z "${TOVIX_API_ORIGIN:-}" ]; then
  log=$(mktemp)
  "$service" --port 0 >"$log" 2>&1 &
  service_pid=$!
  trap 'kill $service_pid 2>/dev/null || true; rm -f "$log"' EXIT
  for _ in $(seq 100); do
    origin=$(sed -n 's/^listening on \(http:\/\/127\.0\.0\.1:[0-9]*\).*/\1/p' "$log" | head -n1)
    [ -n "$origin" ] && break
    sleep 0.1
  done
  [ -n "${origin:-}" ] || { echo "the local service did not start:" >&2; cat "$log" >&2; exit 1; }
  export TOVIX_API_ORIGIN=$origin TOVIX_LOGIN_ORIGIN=$origin TOVIX_HELP_ORIGIN=$origin
  echo "local service at $origin"
fi
"$TOVIX_BUILD_DIR/src/app/tovix" "$@"
