#!/usr/bin/env bash
# The firmware as it ships: cross-built in build-mips-fw/ (no system-root
# prefix, size-optimised, no tests) and its firmware component installed into
# build-mips-fw/fwimage, the tree the footprint check measures and the board
# boots.
#   $1  mbedTLS for the target (scripts/mbedtls-target.sh's prefix); made when absent
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
firmware=$top/build-mips-fw
mbedtls_root=${1:-$(bash scripts/mbedtls-target.sh | tail -n 1)}
printf -- '-- firmware: build in %s\n' "$firmware"
cmake -S . -B "$firmware" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mips-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DWY_SYSROOT_PREFIX=OFF -DWY_BUILD_TESTS=OFF \
  -DWY_MBEDTLS_ROOT="$mbedtls_root" >/dev/null
cmake --build "$firmware" -j "$(nproc)"
rm -rf "$firmware/fwimage"
cmake --install "$firmware" --component firmware --prefix "$firmware/fwimage" >/dev/null
