#!/usr/bin/env bash
# Installs the Debian packages that are missing (as root), then configures and builds into build/.
# libqt6opengl6-dev is named because qt6-charts-dev needs its CMake files without depending on it.
set -euo pipefail
cd "$(dirname "$0")/.."

# desktop-file-utils and appstream validate the desktop entry and the metainfo in the tests;
# file lets cpack compute the package's dependencies; lintian checks the package
# (.ci/package-check); bench-startup watches the X display with libxcb. The readings reach an
# MQTT broker through libmosquitto; the tests start the mosquitto broker and use its clients.
bash scripts/packages.sh build-essential cmake qt6-base-dev fonts-liberation2 dbus libglib2.0-bin \
    xvfb xauth desktop-file-utils appstream file qt6-charts-dev libqt6opengl6-dev qt6-svg-dev \
    lintian libxcb1-dev libmosquitto-dev mosquitto mosquitto-clients
# The user unit's check: systemd-analyze, and the session bus's socket unit that it requires.
bash scripts/packages.sh dbus-user-session

cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)"
