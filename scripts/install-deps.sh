#!/usr/bin/env bash
# Installs the Debian packages that are missing: `game` (the default) for building and
# running the game, `all` for that and everything the tests and benchmarks need as well.
set -euo pipefail
game=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev console-setup-linux libpng-dev zlib1g-dev
)
tests=(
  libgif-dev libgtest-dev libbenchmark-dev
  xvfb xdotool imagemagick python3-pil clang libclang-rt-14-dev
  dpkg-dev appstream desktop-file-utils passwd
  emscripten node-acorn chromium chromium-driver python3-selenium
)
case "${1:-game}" in
  game) packages=("${game[@]}") ;;
  all) packages=("${game[@]}" "${tests[@]}") ;;
  *) echo "usage: $0 [game|all]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
