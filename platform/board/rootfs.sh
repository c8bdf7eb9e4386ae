#!/usr/bin/env bash
# Assembles the board's root file system as a gzip'd initramfs:
#   the firmware tree as the firmware build installs it (no system-root prefix),
#   what the board carries beside it (store, firmware paths, flash tool),
#   the cross toolchain's C and C++ libraries, BusyBox with its links,
#   the command node module, and the start files of platform/board/rootfs/.
# usage: rootfs.sh OUT.cpio.gz FWTREE BOARDTREE BUSYBOX [MODULE.ko]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 4 ] || { echo "usage: rootfs.sh OUT.cpio.gz FWTREE BOARDTREE BUSYBOX [MODULE.ko]" >&2; exit 2; }
out=$1 fwtree=$2 boardtree=$3 busybox=$4 module=${5:-}
sysroot=/usr/mips-linux-gnu

stage=$(mktemp -d "${TMPDIR:-/tmp}/wy-rootfs.XXXXXX")
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage"/{bin,sbin,usr/bin,usr/sbin,lib/modules,proc,sys,dev,tmp,etc,root,var/tmp,userfs/bin}
cp -a "$here/rootfs/." "$stage/"
cp -a "$fwtree/." "$stage/"
cp -a "$boardtree/." "$stage/"

# The C library and the C++ runtime the stand-ins need, from the toolchain.
for lib in ld.so.1 libc.so.6 libm.so.6 libgcc_s.so.1 libstdc++.so.6 libresolv.so.2; do
  cp -L "$sysroot/lib/$lib" "$stage/lib/$lib"
done

cp "$busybox" "$stage/bin/busybox"
# One link per applet, where BusyBox says it belongs (never over the firmware's).
while IFS= read -r applet; do
  [ -e "$stage/$applet" ] || ln -s /bin/busybox "$stage/$applet"
done < <(qemu-mips "$busybox" --list-full)
ln -sfn /bin/busybox "$stage/init"
[ -z "$module" ] || cp "$module" "$stage/lib/modules/"

mkdir -p "$(dirname "$out")"
(cd "$stage" && find . | LC_ALL=C sort | cpio --quiet -o -H newc -R 0:0) | gzip -9n >"$out.tmp"
mv "$out.tmp" "$out"
