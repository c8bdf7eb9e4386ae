#!/usr/bin/env bash
# Builds the board's kernel out of tree from Debian's linux-source-6.1 with the
# MIPS cross compiler: allnoconfig plus platform/board/kernel.config and the
# patches in platform/board/patches/ (if any). The result is cached outside the
# checkout: one tree per source package version, patches and build recipe
# (`recipe` below), built for the cross compiler and the fragment it was last
# asked for. An unchanged rerun costs nothing; a changed fragment rebuilds only
# what the changed options touch.
#   WY_BOARD_CACHE  cache directory (default $XDG_CACHE_HOME/wy-board, or
#                   /var/cache/wy-board as root)
#   WY_BOARD_JOBS   make -j (default 2)
# Prints the kernel build directory (vmlinux, and what modules build against)
# on its last line.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=platform/board/cache.sh
. "$here/cache.sh"
jobs=${WY_BOARD_JOBS:-2}
cross=mips-linux-gnu-
fragment=$here/kernel.config

# Raised whenever the way it is built changes: part of the cache key.
recipe=1

say() { printf -- '-- kernel: %s\n' "$*" >&2; }

version=$(dpkg-query -W -f='${Version}' linux-source-6.1 2>/dev/null || true)
[ -n "$version" ] || { echo "kernel-build: linux-source-6.1 is not installed" >&2; exit 1; }
patches=()
if [ -d "$here/patches" ]; then
  mapfile -t patches < <(find "$here/patches" -name '*.patch' | sort)
fi
tree_key=$( (echo "$version"; echo "recipe $recipe"; cat "${patches[@]}" </dev/null) |
  sha256sum | cut -c1-16)
config_key=$( (${cross}gcc --version | head -n 1; cat "$fragment") | sha256sum | cut -c1-16)
wy_board_entry kernel "$tree_key" || true
out=$entry
if [ -f "$out/.done-$config_key" ]; then
  say "cached in $out"
  echo "$out/build"
  exit 0
fi

# The source, unpacked and patched once per key (patches change the tree).
src=$out/src
if [ ! -f "$out/.unpacked" ]; then
  say "unpacking linux-source-6.1 $version"
  rm -rf "$out" && mkdir -p "$out"
  tar -xaf /usr/src/linux-source-6.1.tar.xz -C "$out"
  mv "$out/linux-source-6.1" "$src"
  for p in "${patches[@]}"; do
    say "applying $(basename "$p")"
    patch -d "$src" -p1 -s <"$p"
  done
  touch "$out/.unpacked"
fi

build=$out/build
mkdir -p "$build"
rm -f "$out"/.done-*  # until this build is complete
kmake() { make -C "$src" O="$build" ARCH=mips CROSS_COMPILE=$cross "$@"; }
say "configuring (allnoconfig + $(basename "$fragment"))"
KCONFIG_ALLCONFIG=$fragment kmake -s allnoconfig >&2
# Every option the fragment asks for must have survived its dependencies.
missing=0
while IFS= read -r line; do
  case $line in CONFIG_*=*) ;; *) continue ;; esac
  grep -qx -- "$line" "$build/.config" || { echo "kernel-build: $line did not take" >&2; missing=1; }
done <"$fragment"
[ "$missing" -eq 0 ] || exit 1
say "building vmlinux and the module build tree (-j$jobs)"
start=$(date +%s)
kmake -s -j"$jobs" vmlinux modules >&2
say "built in $(( $(date +%s) - start )) s"
touch "$out/.done-$config_key"
echo "$out/build"
