#!/usr/bin/env bash
# Prints what the tables of new tracs should be read with on this machine:
# whether its memory balloon reports free pages to the host (virtio device
# 0x0005 with feature bit 5), in which case the library maps tracs without
# huge pages, as it decides at run time.
for device in /sys/bus/virtio/devices/*; do
  [ "$(cat "$device/device" 2>/dev/null)" = 0x0005 ] || continue
  [ "$(cut -c6 "$device/features" 2>/dev/null)" = 1 ] || continue
  echo "note: this machine's memory balloon reports free pages to its host, which takes them"
  echo "back; a huge page would nearly always come from such memory and cost faults in the host"
  echo "on first touch, so the library maps tracs here without huge pages (4 KiB faults, as before)"
  exit 0
done
