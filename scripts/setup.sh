#!/usr/bin/env bash
# Installs what building and testing Ondul needs on a Debian 12 machine,
# with apt-get, and only what is missing.
set -eu
packages=(g++ cmake make regina-rexx libregina3-dev sox libgtest-dev
          libbenchmark-dev clang libclang-rt-14-dev diffutils jq gawk time)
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
