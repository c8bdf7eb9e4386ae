#!/usr/bin/env bash
# CRC-32 against zlib's crc32 on the gateway's big-endian MIPS, under
# qemu-mips: zlib's crc32.c from Debian's source package and the library's
# crc32buf, built for the target with the same compiler and flags, each timed
# as a whole process over 8 MiB (CPU time of ITERATIONS runs minus that of
# none), ROUNDS times in turn; prints the best time per operation of each and
# the ratio. Needs scripts/setup.sh (the MIPS compiler, qemu-user, dpkg-dev)
# and the deb-src entries scripts/mbedtls-target.sh adds.
#   scripts/crc-bench-target.sh [ITERATIONS] [ROUNDS]
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
iterations=${1:-30}
rounds=${2:-5}
work=$repo/build-mips/crc-bench
mkdir -p "$work"
cd "$work"

if [ ! -f zlib/crc32.c ]; then
  # The security archive may list a version whose source it does not serve:
  # take the first one listed that downloads.
  got=
  for v in $(apt-cache showsrc zlib 2>/dev/null | awk '/^Version:/ { print $2 }'); do
    if apt-get source --download-only "zlib=$v" >apt.log 2>&1; then
      got=$v
      break
    fi
  done
  if [ -z "$got" ]; then
    echo "crc-bench-target: apt-get source zlib failed (deb-src entries: scripts/mbedtls-target.sh adds them); see $work/apt.log" >&2
    exit 1
  fi
  rm -rf zlib && mkdir zlib
  tar xf zlib_*.orig.tar.* -C zlib --strip-components=1
fi
# qemu cannot chain the translated blocks of a loop that straddles a 4 KiB
# page, which about halves that loop's speed: every function starts a page of
# its own, on both sides, so that neither wins by where the linker put it.
flags=(-O2 -DNDEBUG -falign-functions=4096)
mips-linux-gnu-gcc "${flags[@]}" -Izlib -c zlib/crc32.c -o zlib_crc32.o
mips-linux-gnu-g++ "${flags[@]}" -std=c++20 -Izlib -I"$repo/wyci/flashlib" \
  "$repo/wyci/flashlib/bench/crc_loop.cpp" "$repo/wyci/flashlib/crc32.cpp" zlib_crc32.o -static -o crc_loop

# CPU seconds (user + system) of one run under qemu-mips; a failing run ends
# the script.
cpu() {
  local t
  t=$( { TIMEFORMAT='%U %S'; time qemu-mips ./crc_loop "$@" >/dev/null || echo failed; } 2>&1 )
  if grep -q failed <<<"$t"; then
    echo "crc-bench-target: crc_loop $* failed: $t" >&2
    exit 1
  fi
  awk '{ printf "%.3f", $1 + $2 }' <<<"$t"
}

echo "8 MiB, $iterations iterations, best of $rounds rounds, $(date -u +%FT%TZ)"
declare -A best=()
for ((r = 0; r < rounds; ++r)); do
  for which in zlib library; do
    base=$(cpu "$which" 0)
    full=$(cpu "$which" "$iterations")
    t=$(awk -v f="$full" -v b="$base" -v n="$iterations" 'BEGIN { printf "%.3f", (f - b) / n * 1000 }')
    if [ -z "${best[$which]:-}" ] || awk -v a="$t" -v b="${best[$which]}" 'BEGIN { exit !(a < b) }'; then
      best[$which]=$t
    fi
  done
done
for which in zlib library; do
  awk -v c="$which" -v t="${best[$which]}" -v z="${best[zlib]}" \
    'BEGIN { printf "%-8s %8.3f ms/op  %5.3fx zlib speed\n", c, t, z / t }'
done
