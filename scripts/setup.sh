#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then
# configures and builds the project into build/ (or $VKRULERS_BUILD_DIR), every
# part on and every warning an error; further arguments go to CMake.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VKRULERS_BUILD_DIR:-$root/build}"

packages=(
  g++ clang-14 libclang-rt-14-dev cmake ninja-build pkg-config
  dpkg-dev file
  libcairo2-dev libpango1.0-dev libpixman-1-dev libpng-dev fonts-liberation
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev
  libcups2-dev cups-daemon cups-client cups-ipp-utils
  poppler-utils libgdk-pixbuf-2.0-dev libgtk-4-dev xvfb x11-apps openbox
  gobject-introspection libgirepository1.0-dev python3-gi python3-gi-cairo gir1.2-gtk-4.0 gjs xdotool ghostscript
  qt6-base-dev qt6-tools-dev qt6-tools-dev-tools
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DVKRULERS_BUILD_CAIRO=ON -DVKRULERS_BUILD_GTK=ON -DVKRULERS_BUILD_GIR=ON -DVKRULERS_BUILD_QT=ON -DVKRULERS_BUILD_TOOLS=ON \
  -DVKRULERS_BUILD_MAN=ON -DVKRULERS_BUILD_DESIGN=ON \
  -DVKRULERS_BUILD_TESTS=ON -DVKRULERS_BUILD_BENCH=ON "$@"
cmake --build "$build_dir"
