#!/usr/bin/env bash
# Builds pugixml for big-endian MIPS, for the board's configuration store
# stand-in, from Debian's source package of the same version as the installed
# libpugixml-dev: one static library, position independent (the store library
# is shared). Cached beside the kernel (platform/board/cache.sh).
# Prints the prefix (include/, lib/libpugixml.a) on its last line.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/cache.sh"
. "$here/../../scripts/deb-source.sh"
cross=mips-linux-gnu-

# Raised whenever the way it is built changes: part of the cache key.
recipe=1

version=$(dpkg-query -W -f='${Version}' libpugixml-dev 2>/dev/null || true)
[ -n "$version" ] || { echo "pugixml-build: libpugixml-dev is not installed" >&2; exit 1; }
key=$( (echo "$version"; ${cross}g++ --version | head -n 1; echo "recipe $recipe") | sha256sum | cut -c1-16)
wy_board_reuse pugixml "$key"
out=$entry

src=$(wy_deb_source pugixml "$version" "$out/src")
mkdir -p "$out/include" "$out/lib"
cp "$src/src/pugixml.hpp" "$src/src/pugiconfig.hpp" "$out/include/"
${cross}g++ -std=c++20 -Os -fPIC -ffunction-sections -fdata-sections -c "$src/src/pugixml.cpp" \
  -o "$out/pugixml.o"
${cross}ar rcs "$out/lib/libpugixml.a" "$out/pugixml.o"
cp "$src/LICENSE.md" "$out/" 2>/dev/null || true
touch "$out/.done"
echo "$out"
