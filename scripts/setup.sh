#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the editor needs.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi

PACKAGES=(
  # toolchain and test tools
  build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev lld
  libgtest-dev libgmock-dev googletest libbenchmark-dev xvfb xauth
  # native library
  juce-modules-source liblzo2-dev libeigen3-dev nlohmann-json3-dev libsoxr-dev libfftw3-dev
  libasound2-dev libflac-dev libvorbis-dev libogg-dev libfreetype-dev libcurl4-openssl-dev zlib1g-dev
  # app and runner
  qt6-base-dev qt6-base-dev-tools libqt6svg6-dev qtkeychain-qt6-dev libzip-dev librlottie-dev
  libgl-dev
  # the app's font family: Noto Sans with Noto Sans CJK SC for Chinese
  fonts-noto-core fonts-noto-cjk
)

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${PACKAGES[@]}"
