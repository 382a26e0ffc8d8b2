#!/usr/bin/env bash
# Sets everything up, then runs the program with the simulated instrument attached as "Com1".
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display: run this from a desktop session (or set DISPLAY)." >&2
    exit 1
fi

sim_output=$(mktemp)
build/bin/kv5270-sim >"$sim_output" &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; rm -f "$sim_output"' EXIT

# The simulator prints the path of its terminal alone on its first line.
for _ in $(seq 100); do
    [ "$(wc -l <"$sim_output")" -ge 1 ] && break
    sleep 0.05
done
AMPELIO_COM1=$(head -n 1 "$sim_output")
if [ -z "$AMPELIO_COM1" ]; then
    echo "The simulated instrument did not start." >&2
    exit 1
fi
export AMPELIO_COM1
echo "Simulated KV5270 on $AMPELIO_COM1 (port Com1)"
build/bin/ampelio
