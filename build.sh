#!/usr/bin/env bash
# One entry for a fresh Debian machine: installs what is missing, builds, then runs Lumora or the tests.
#   bash build.sh run    build and start Lumora
#   bash build.sh test   build and run every test
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev qt6-base-dev qt6-webengine-dev
          libjpeg62-turbo-dev libgsf-1-dev xvfb xauth fonts-wqy-microhei libgl-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Qt WebEngine refuses to start its sandbox as root.
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build

case "${1:-}" in
  run)
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      exec build/bin/Lumora.exe
    else
      echo "No display: starting Lumora under xvfb-run (screen 1280x1024)."
      exec xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/Lumora.exe
    fi
    ;;
  test)
    cd build
    ctest --output-on-failure --no-tests=error -j "$(nproc)"
    ;;
  *)
    echo "usage: bash build.sh run|test" >&2
    exit 2
    ;;
esac
