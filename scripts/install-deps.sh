#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the tools and the
# benchmarks need, then fetches the fonts the plug-in embeds
# (scripts/fetch-fonts.sh). Safe to run again: apt skips what is already
# there, and the fonts are fetched only once.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git lld
  juce-modules-source juce-tools
  libflac-dev libvorbis-dev libogg-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libkissfft-dev
  libssl-dev libexpat1-dev
  libpng-dev zlib1g-dev
  clang libclang-rt-dev
  python3
  ccache
  valgrind
  woff2 python3-fonttools fonts-inter libfreetype-dev
  xvfb xauth libxtst-dev libxcb1-dev
)

# npm fetches the artwork fonts. A Node.js installation that brings its own npm
# (NodeSource's does) conflicts with Debian's package, and serves as well.
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

"$(dirname "${BASH_SOURCE[0]}")/fetch-fonts.sh"
