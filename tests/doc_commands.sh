#!/usr/bin/env bash
# Runs the shell commands of README.md, every block fenced `sh`, in order,
# as a reader runs them from the top of a fresh copy of the source tree:
# the demo and its use from one's own scripts, the build by hand and both
# installs. Each block runs under bash -e in the copy, with HOME a folder
# of its own (and TMPDIR), and no LD_LIBRARY_PATH from outside. Stand-ins on PATH keep
# the machine as it is: sudo runs its command with DESTDIR set to a folder
# (so the install for everyone lands there: cmake honours DESTDIR),
# ldconfig does nothing, and apt-get given a .deb file lists the package
# instead of installing it. Then the files the blocks should have made are
# checked. The REXX blocks of README.md run in tests/e2e/doc_blocks.rexx.
# usage: tests/doc_commands.sh
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree" "$work/home" "$work/root" "$work/bin" "$work/tmp"
tar -C "$top" --exclude=./build -cf - . | tar -C "$work/tree" -xf -

cat >"$work/bin/sudo" <<STANDIN
#!/bin/sh
DESTDIR="$work/root" exec "\$@"
STANDIN
printf '#!/bin/sh\nexit 0\n' >"$work/bin/ldconfig"
cat >"$work/bin/apt-get" <<'STANDIN'
#!/bin/sh
for a in "$@"; do
  case $a in
    *.deb) dpkg-deb --info "$a" && dpkg-deb --contents "$a"; exit ;;
  esac
done
exec /usr/bin/apt-get "$@"
STANDIN
chmod +x "$work/bin/"*

# The blocks, one file each, their fences' indentation taken off.
awk -v dir="$work" '
  !inside && /^ *```sh *$/ { inside = 1; n++; match($0, /^ */); indent = RLENGTH
                             file = sprintf("%s/block%02d.sh", dir, n); printf "" > file; next }
  inside && /^ *``` *$/ { inside = 0; close(file); next }
  inside { print substr($0, indent + 1) > file }
' "$top/README.md"

status=0
for block in "$work"/block*.sh; do
  echo "== README.md: $(head -n 1 "$block")"
  if ! (cd "$work/tree" && env -u LD_LIBRARY_PATH HOME="$work/home" TMPDIR="$work/tmp" PATH="$work/bin:$PATH" \
          bash -e "$block"); then
    echo "!! this block failed"
    status=1
  fi
done

for made in "$work/tree/build/demo/lib/libondul.so" "$work/tree/demo-loud.flac" \
            "$work/root/usr/local/lib/libondul.so" "$work/root/usr/local/lib/libOndul.so" \
            "$work/home/.local/lib/libondul.so" "$work/home/tone.flac"; do
  if [ -e "$made" ]; then
    echo "made ${made#"$work"/}"
  else
    echo "!! missing: ${made#"$work"/}"
    status=1
  fi
done
exit $status
