#!/usr/bin/env bash
# Sets everything up, then runs the whole test suite under a private session bus, so that no
# test reaches the user's own bus (suites that serve the bus also get one each of their own).
# ctest sets the offscreen platform for every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cd build
dbus-run-session -- ctest --output-on-failure --no-tests=error -j2 "$@"
