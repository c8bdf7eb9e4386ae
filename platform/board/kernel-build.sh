#!/usr/bin/env bash
# Builds the board's kernel out of tree from Debian's linux-source-6.1 with the
# MIPS cross compiler: allnoconfig plus platform/board/kernel.config and the
# patches in platform/board/patches/ (if any). The result is cached outside the
# checkout, keyed by the source package's version, the cross compiler, the
# fragment, the patches and this script; an unchanged rerun costs nothing.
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

say() { printf -- '-- kernel: %s\n' "$*" >&2; }

version=$(dpkg-query -W -f='${Version}' linux-source-6.1 2>/dev/null || true)
[ -n "$version" ] || { echo "kernel-build: linux-source-6.1 is not installed" >&2; exit 1; }
patches=()
if [ -d "$here/patches" ]; then
  mapfile -t patches < <(find "$here/patches" -name '*.patch' | sort)
fi
key=$( (echo "$version"; ${cross}gcc --version | head -n 1; cat "$fragment" "$0" "${patches[@]}") |
  sha256sum | cut -c1-16)
cache=$(wy_board_cache)
out=$cache/kernel-$key
mkdir -p "$cache"
exec 9>"$cache/kernel.lock"
flock 9
if [ -f "$out/.done" ]; then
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
kmake -s -j"$jobs" vmlinux modules_prepare >&2
say "built in $(( $(date +%s) - start )) s"
touch "$out/.done"
echo "$out/build"
