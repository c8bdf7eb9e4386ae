#!/usr/bin/env bash
# Builds BusyBox for the board, statically, for big-endian MIPS, from Debian's
# source package of the version the system's archive carries (defconfig with
# CONFIG_STATIC). Cached beside the kernel (platform/board/cache.sh), keyed by
# the version, the cross compiler and the build recipe.
#   WY_BOARD_JOBS  make -j (default 2)
# Prints the path of the busybox binary on its last line.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/cache.sh"
. "$here/../../scripts/deb-source.sh"
jobs=${WY_BOARD_JOBS:-2}
cross=mips-linux-gnu-

# Raised whenever the way it is built changes: part of the cache key.
recipe=1

say() { printf -- '-- busybox: %s\n' "$*" >&2; }

binary=$(apt-cache policy busybox | sed -n 's/^ *Candidate: //p')
[ -n "$binary" ] && [ "$binary" != "(none)" ] ||
  { echo "busybox-build: the archive offers no busybox" >&2; exit 1; }
# A rebuilt binary package names its source version.
version=$(apt-cache show "busybox=$binary" | sed -n 's/^Source: busybox (\(.*\))$/\1/p' | head -n 1)
version=${version:-$binary}
key=$( (echo "$version"; ${cross}gcc --version | head -n 1; echo "recipe $recipe") | sha256sum | cut -c1-16)
wy_board_reuse busybox "$key" busybox
out=$entry

src=$(wy_deb_source busybox "$version" "$out/src")
bmake() { make -C "$src" ARCH=mips CROSS_COMPILE=$cross "$@"; }
bmake -s defconfig >&2
sed -i 's/^# CONFIG_STATIC is not set$/CONFIG_STATIC=y/' "$src/.config"
grep -qx 'CONFIG_STATIC=y' "$src/.config" || { echo "busybox-build: CONFIG_STATIC did not take" >&2; exit 1; }
say "building (-j$jobs)"
bmake -s -j"$jobs" busybox >&2
cp "$src/busybox" "$out/busybox"
touch "$out/.done"
echo "$out/busybox"
