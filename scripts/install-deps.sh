#!/usr/bin/env bash
# Installs the Debian packages that are missing: `game` (the default) for building and
# running the game, `web` for that and the browser build, `package` for that and building its
# .deb, `all` for those and everything the tests and benchmarks need as well.
set -euo pipefail
game=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev console-setup-linux libpng-dev zlib1g-dev
)
web=(emscripten node-acorn)
package=(dpkg-dev)
tests=(
  libgif-dev libgtest-dev libbenchmark-dev
  xvfb xdotool evilwm imagemagick python3-pil clang libclang-rt-14-dev
  appstream desktop-file-utils passwd x11-utils clang-format
  chromium chromium-driver python3-selenium
  gdb
)
case "${1:-game}" in
  game) packages=("${game[@]}") ;;
  web) packages=("${game[@]}" "${web[@]}") ;;
  package) packages=("${game[@]}" "${package[@]}") ;;
  all) packages=("${game[@]}" "${web[@]}" "${package[@]}" "${tests[@]}") ;;
  *) echo "usage: $0 [game|web|package|all]" >&2; exit 2 ;;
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
