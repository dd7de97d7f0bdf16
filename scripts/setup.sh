#!/usr/bin/env bash
# Installs what Ondul needs on a Debian 12 machine, with apt-get, and only
# what is missing: by default everything that building, testing and
# benchmarking need; with the argument "build", only what building the
# library, its Debian package (cpack -G DEB: dpkg-shlibdeps of dpkg-dev, and
# file) and running scripts with it need.
# usage: scripts/setup.sh [build]
set -eu
packages=(g++ cmake make pkg-config regina-rexx libregina3-dev libsndfile1-dev libsoxr-dev
          libfftw3-dev libasound2-dev dpkg-dev file)
if [ "${1:-}" != build ]; then
  # SoX with its MP3 handler makes the test files of every format.
  packages+=(sox libsox-fmt-mp3 libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
             diffutils jq gawk time libxml2-utils strace)
  # The benchmarks time SoX's own effects in memory through libsox.
  packages+=(libsox-dev)
  # The documents' blocks: the batch recipes (GNU parallel, which sends files
  # with rsync), and the charts rendered as pictures (rsvg-convert).
  packages+=(parallel rsync librsvg2-bin)
  # The arm64 leg: a cross compiler, an arm64 system root made by
  # debootstrap (never a foreign architecture in this machine's dpkg), and
  # qemu to run the arm64 programs, called by name (no binfmt needed).
  # debootstrap also makes the fresh Debian that scripts/check-deb.sh
  # installs the package on.
  packages+=(g++-aarch64-linux-gnu debootstrap qemu-user-static)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
