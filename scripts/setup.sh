#!/usr/bin/env bash
# Installs the Debian packages that are missing (as root), then configures and builds into build/.
# libqt6opengl6-dev is named because qt6-charts-dev needs its CMake files without depending on it.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev fonts-liberation2 dbus libglib2.0-bin xvfb xauth)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
        || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
fi

cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)"
