#!/usr/bin/env bash
# Builds the command node module (wysoc/) against the board's kernel build.
# usage: module-build.sh KERNEL_BUILD_DIR OUT_DIR    -> OUT_DIR/wysoc.ko
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 2 ] || { echo "usage: module-build.sh KERNEL_BUILD_DIR OUT_DIR" >&2; exit 2; }
kdir=$1 out=$2
mkdir -p "$out"
out=$(cd "$out" && pwd)
cp "$here/wysoc/wysoc.c" "$here/wysoc/Kbuild" "$out/"
bash "$here/wysoc/gen-data.sh" "$here/../sim/cmdtable.txt" "$here/../sim/adslinfo.txt" \
  "$out/wysoc_data.h"
make -s -C "$kdir" M="$out" ARCH=mips CROSS_COMPILE=mips-linux-gnu- W=1 modules >&2
echo "$out/wysoc.ko"
