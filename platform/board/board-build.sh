#!/usr/bin/env bash
# Builds everything the board boots into OUT (default build/board, beside the
# native gwsim that `gwsim board create` looks there from):
#   OUT/vmlinux          the kernel (cached, platform/board/kernel-build.sh)
#   OUT/rootfs.cpio.gz   the root file system (platform/board/rootfs.sh) from
#                        the firmware tree FWTREE as the firmware build installs
#                        it (default build-mips-fw/fwimage)
#   OUT/kernel           link to the kernel build directory (modules build there)
# usage: board-build.sh [OUT] [FWTREE]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
out=${1:-$top/build/board}
fwtree=${2:-$top/build-mips-fw/fwimage}
standins=$top/build-mips-board

say() { printf -- '-- board: %s\n' "$*" >&2; }

[ -d "$fwtree" ] || { echo "board-build: no firmware tree in $fwtree (scripts/test-target.sh makes it)" >&2; exit 1; }
mkdir -p "$out"
kbuild=$(bash "$here/kernel-build.sh" | tail -n 1)
busybox=$(bash "$here/busybox-build.sh" | tail -n 1)
pugixml=$(bash "$here/pugixml-build.sh" | tail -n 1)

say "the store, the firmware's paths and the flash tool for the target ($standins)"
cmake -S "$top" -B "$standins" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mips-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DWY_SYSROOT_PREFIX=OFF -DWY_BUILD_TESTS=OFF \
  -DWY_BOARD_STANDINS=ON -DWY_PUGIXML_ROOT="$pugixml" >/dev/null
cmake --build "$standins" -j "${WY_BOARD_JOBS:-2}" >&2
rm -rf "$standins/boardtree"
cmake --install "$standins" --component board --prefix "$standins/boardtree" >/dev/null

say "the command node module"
module=$(bash "$here/module-build.sh" "$kbuild" "$out/wysoc" | tail -n 1)

say "the root file system"
bash "$here/rootfs.sh" "$out/rootfs.cpio.gz" "$fwtree" "$standins/boardtree" "$busybox" "$module"
cp "$kbuild/vmlinux" "$out/vmlinux"
ln -sfn "$kbuild" "$out/kernel"
say "ready in $out"
echo "$out"
