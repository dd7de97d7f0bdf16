#!/usr/bin/env bash
# Runs full_disk.rexx on a tmpfs of 64 KiB mounted in a mount namespace of
# the test's own (in a user namespace, so that it runs unprivileged too),
# its output compared as for every script test; skipped where no such
# namespace or mount can be had.
# usage: full_disk.sh LIBRARY_DIR [SANITIZED]
set -u
if [ -n "${ONDUL_EMULATED:-}" ]; then
  echo "skipped under emulation: the faults would reach the emulator too"
  exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = --inside ]; then
  disk=$2
  shift 2
  if ! mount -t tmpfs -o size=64k ondul-full-disk "$disk" 2>/dev/null; then
    echo "skipped: a tmpfs cannot be mounted here"
    exit 77
  fi
  ONDUL_FULL_DISK=$disk exec "$here/../e2e/run_script.sh" "$here/full_disk.rexx" "$@"
fi
disk=$(mktemp -d)
trap 'rmdir "$disk"' EXIT
for unshare in "unshare -rm" "unshare -m"; do
  if $unshare true 2>/dev/null; then
    $unshare "$0" --inside "$disk" "$@"
    exit
  fi
done
echo "skipped: no mount namespace can be made here"
exit 77
