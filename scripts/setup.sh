#!/usr/bin/env bash
# Installs every Debian package that building, testing and playing need.
# --web adds the browser build's tools (emscripten, chromium, firefox-esr, fonttools, node)
# and Bullet's Debian source package for it. Safe to run again: apt-get skips
# what is already there.
set -euo pipefail

web=0
for a in "$@"; do
  case "$a" in
    --web) web=1 ;;
    *) echo "setup: unknown option $a" >&2; exit 2 ;;
  esac
done

packages=(
  build-essential cmake ninja-build pkg-config clang-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libbullet-dev libglfw3-dev libgles-dev libegl-dev libopenal-dev
  nlohmann-json3-dev libstb-dev libglm-dev fonts-dejavu-core
  xvfb xauth python3
)
if [ $web -eq 1 ]; then
  packages+=(emscripten chromium firefox-esr python3-fonttools dpkg-dev tzdata)
  # Any Node.js with npm will do (a newer one may already be installed from elsewhere).
  command -v npm >/dev/null || packages+=(nodejs npm)
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# Bullet's source for the browser build comes from Debian's source package.
need_src=0
if [ $web -eq 1 ] && ! apt-cache showsrc bullet >/dev/null 2>&1; then
  need_src=1
  if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    $SUDO tee /etc/apt/sources.list.d/excavator-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  fi
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ] && [ $need_src -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

$SUDO apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  echo "setup: installed ${missing[*]}"
fi
