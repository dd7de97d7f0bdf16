#!/usr/bin/env bash
# The Debian package of a build: makes it with `cpack -G DEB` in the build
# folder and checks what it holds and declares (dpkg-deb -c, dpkg-deb -f):
# the library under both names in /usr/lib, the documentation and every
# example in /usr/share/doc/ondul, nothing else; its run-time dependencies,
# Regina recommended, ldconfig run on install and removal. A few seconds.
#
# With --install, then proves the install on a fresh Debian 12 of this
# machine's architecture: debootstrap --variant=minbase bookworm into a
# folder of the build (from the mirror this machine's apt uses, or
# ONDUL_DEB_MIRROR), the .deb copied in, and in a chroot
# `apt-get install ./ondul_*.deb` (which brings the libraries and, as a
# recommendation, Regina), then a REXX script run from /tmp that loads the
# family and uses a few functions, its output compared with the expected.
# The folder is removed after. About 40 seconds here, most of it debootstrap.
# usage: scripts/check-deb.sh BUILD_DIR [--install]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: check-deb.sh BUILD_DIR [--install]}" && pwd)
install=${2:-}
fail() { echo "check-deb: $*" >&2; exit 1; }

echo "== the package (cpack -G DEB in $build)"
rm -f "$build"/ondul_*.deb
(cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1) || { cat "$build/cpack.log" >&2; fail "cpack failed"; }
debs=("$build"/ondul_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single ondul_*.deb"
deb=${debs[0]}
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"

# What it holds: dpkg-deb -c, one path a line (links as "path -> target").
contents=$(dpkg-deb -c "$deb" | awk '{ p = $6; for (i = 7; i <= NF; i++) p = p " " $i; print p }')
has() { grep -qxF -- "$1" <<<"$contents" || fail "the package lacks $1"; }
has "./usr/lib/libondul.so"
has "./usr/lib/libOndul.so -> libondul.so"
doc=./usr/share/doc/ondul
for f in README.md copyright; do has "$doc/$f"; done
src=$(cd "$here/.." && pwd)
for f in "$src"/docs/*; do has "$doc/docs/$(basename "$f")"; done
for f in "$src"/examples/*.rexx; do has "$doc/examples/$(basename "$f")"; done
stray=$(grep -v -e '^\./usr/lib/$' -e '^\./usr/lib/lib[oO]ndul\.so' -e "^$doc/" \
             -e '^\./$' -e '^\./usr/$' -e '^\./usr/share/$' -e '^\./usr/share/doc/$' <<<"$contents" || true)
[ -z "$stray" ] || fail "the package holds more than the library and its documentation: $stray"
echo "contents: the library under both names, $(grep -c "^$doc/.*[^/]$" <<<"$contents") documentation files"

# What it declares.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = ondul ] || fail "Package is $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is $(field Architecture)"
depends=$(field Depends)
names=$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }')
for p in libsndfile1 libsoxr0 libfftw3-double3 libasound2 libc6 libstdc++6; do
  grep -qxF "$p" <<<"$names" || fail "Depends lacks $p: $depends"
done
[ "$(field Recommends)" = regina-rexx ] || fail "Recommends is '$(field Recommends)'"
control=$(mktemp -d)
trap 'rm -rf "$control"' EXIT
dpkg-deb -e "$deb" "$control"
for script in postinst postrm; do
  grep -qx '[[:space:]]*ldconfig' "$control/$script" 2>/dev/null || fail "$script runs no ldconfig"
done
echo "Depends: $depends"
echo "Recommends: $(field Recommends); postinst and postrm run ldconfig"

[ "$install" = --install ] || exit 0

echo "== a fresh Debian 12 (debootstrap --variant=minbase bookworm)"
start=$SECONDS
suite=bookworm
mirror=${ONDUL_DEB_MIRROR:-$("$here/debian-mirror.sh" "$suite")}
[ -n "$mirror" ] || fail "no apt source for $suite found; set ONDUL_DEB_MIRROR"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
root=$build/deb-root
$sudo rm -rf "$root"
trap '$sudo rm -rf "$root" "$control"' EXIT
$sudo debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$build/deb-root.log" 2>&1 || {
  tail -n 20 "$build/deb-root.log" >&2
  fail "debootstrap failed (log: $build/deb-root.log)"
}
echo "made in $((SECONDS - start)) s"
in_root() {  # runs a shell command in the fresh system, with a clean environment
  $sudo chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive sh -c "$1"
}
$sudo cp "$deb" "$root/tmp/"
echo "== apt-get install ./$(basename "$deb") (in /tmp of the fresh system)"
in_root "cd /tmp && apt-get update -q && apt-get install -y -q ./$(basename "$deb")" \
  >"$build/deb-install.log" 2>&1 || { tail -n 30 "$build/deb-install.log" >&2; fail "the install failed"; }
grep -E '^(Setting up (ondul|regina-rexx|libsndfile1|libsoxr0|libfftw3-double3|libasound2)[: ]|Processing triggers for libc-bin)' \
  "$build/deb-install.log" || true
in_root "ldconfig -p | grep -F libondul.so" || fail "the loader's cache has no libondul.so"

echo "== a script in /tmp that loads the family"
$sudo tee "$root/tmp/check.rexx" >/dev/null <<'REXX'
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
n = 44100
l = WavAllocTrac(n)
call WavSinOsc l, n, 1000, 0.5
call WavStats l, n, 'lev.'
say 'levels: rms' lev.rms_db 'dB, peak' lev.peak_db 'dB'
say 'export:' WavExport('tone.flac', l, '', n)
say 'query:' WavQueryAudio('tone.flac')
m = WavAllocTrac(n)
say 'import:' WavImport('tone.flac', m) 'frames, peak' WavPeak(m, n)
signal on syntax name no_sound
call WavPlay m, n
no_sound:
call WavDropFuncs
REXX
expected="Ondul. 6 Marzo 2000.        [beta 0.09]
       Documentation: docs/functions.md in the Ondul package
       Contact: see README.md in the Ondul package
levels: rms -9.031240 dB, peak -6.020865 dB
export: 0
query: 1 44100 16 44100 44100 FLAC PCM_16
import: 44100 frames, peak 0.499985
Ondul: function WavPlay.
       error in audio device:
       default: cannot be opened: No such file or directory (Unknown PCM default)
Ondul.  drop!"
output=$(in_root "cd /tmp && regina ./check.rexx" 2>&1) || true
echo "$output"
[ "$output" = "$expected" ] || { diff <(echo "$expected") <(echo "$output") >&2; fail "the script's output differs"; }
echo "== installed and used on a fresh Debian 12 in $((SECONDS - start)) s"
