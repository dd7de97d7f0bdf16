#!/usr/bin/env bash
# Makes the arm64 system root that the cross build links against and that
# qemu runs its programs in: Debian's arm64 packages of the libraries (ALSA's
# among them), Regina, GoogleTest and Google Benchmark, and what they depend
# on. debootstrap's first stage (--foreign) fetches them all; its second
# stage would need a chroot into arm64 binaries, so the packages are
# unpacked with dpkg-deb instead, which is all that linking and running
# under `qemu-aarch64-static -L ROOT` need.
# Nothing is added to the machine's own package manager.
# A root already made with the same suite and packages is kept.
# usage: scripts/arm64-root.sh ROOT
set -eu
root=$1
suite=bookworm
packages=libregina3-dev,regina-rexx,libsndfile1-dev,libsoxr-dev,libfftw3-dev,libasound2-dev,libgtest-dev,libbenchmark-dev
stamp="$root/.ondul-root"
want="$suite $packages"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
  echo "arm64 root: kept ($root)"
  exit 0
fi

# The mirror that the machine's own apt takes this suite from, unless
# ONDUL_ARM64_MIRROR names one.
mirror=${ONDUL_ARM64_MIRROR:-$("$(dirname "$0")/debian-mirror.sh" "$suite")}
if [ -z "$mirror" ]; then
  echo "arm64 root: no apt source for $suite found; set ONDUL_ARM64_MIRROR" >&2
  exit 1
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
work="$root.new"
$sudo rm -rf "$work"
mkdir -p "$(dirname "$root")"
echo "arm64 root: debootstrap --foreign $suite ($packages)"
$sudo debootstrap --foreign --arch=arm64 --variant=minbase --include="$packages" \
  "$suite" "$work" "$mirror" >"$root.log" 2>&1 || {
  tail -n 20 "$root.log" >&2
  exit 1
}
[ -z "$sudo" ] || $sudo chown -R "$(id -u):$(id -g)" "$work"
for deb in "$work"/var/cache/apt/archives/*.deb; do
  dpkg-deb -x "$deb" "$work"
done
rm -f "$work"/var/cache/apt/archives/*.deb
# Links that point at an absolute path (libm.so -> /lib/...) would lead out
# of the root, for the linker and for qemu alike: make them relative.
find "$work" -type l -lname '/*' ! -lname '/proc/*' -print | while read -r link; do
  ln -sfn "$(realpath -m -s --relative-to="$(dirname "$link")" "$work$(readlink "$link")")" "$link"
done
echo "$want" >"$work/.ondul-root"
rm -rf "$root"
mv "$work" "$root"
echo "arm64 root: made ($root)"
