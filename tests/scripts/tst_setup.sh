#!/usr/bin/env bash
# scripts/setup.sh with stand-ins for the package manager and sudo that only record their calls:
# on this machine (everything installed) it must call neither, and a name dpkg-query does not
# report installed must reach apt-get and then fail the set-up by name.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/bin"
for tool in apt-get apt sudo; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/calls"\n' "$tool" "$work" > "$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done
fail() { echo "FAIL: $*"; exit 1; }

# 1. Everything installed: nothing to do, no package manager, no network.
: > "$work/calls"
PATH="$work/bin:$PATH" bash "$root/scripts/setup.sh" > "$work/out" 2>&1 || { cat "$work/out"; fail "setup.sh failed with everything installed"; }
[ -s "$work/calls" ] && { cat "$work/calls"; fail "setup.sh ran the package manager with everything installed (a virtual or missing name in its list?)"; }
echo "PASS: no-op with everything installed"

# 2. A name that is not a real installed package reaches apt-get and then fails the set-up by name.
sed '/^packages=($/a\  tovix-no-such-package' "$root/scripts/setup.sh" > "$work/setup.sh"
grep -q tovix-no-such-package "$work/setup.sh" || fail "could not plant a name in the package list"
: > "$work/calls"
if PATH="$work/bin:$PATH" bash "$work/setup.sh" > "$work/out" 2>&1; then
  fail "setup.sh succeeded although a listed name is still not installed"
fi
grep -q "apt-get install .*tovix-no-such-package" "$work/calls" || { cat "$work/calls"; fail "the missing name did not reach apt-get install"; }
grep -q "apt-get install .*qt6-base-dev" "$work/calls" && fail "an installed name was passed to apt-get install"
grep -q "tovix-no-such-package" "$work/out" || { cat "$work/out"; fail "the failure does not name the package"; }
echo "PASS: a missing name is installed and checked"
