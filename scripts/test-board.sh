#!/usr/bin/env bash
# The board stage of the test suite: the firmware on the emulated big-endian
# MIPS board (QEMU's malta, the kernel built from linux-source-6.1, real MTD
# flash), driven through its serial console by labgrid:
#   1. the kernel (cached outside the checkout), BusyBox, the board's stand-ins
#      and the root file system around the firmware tree that the target stage
#      installed (build-mips-fw/fwimage) (platform/board/board-build.sh),
#   2. gwsim board: create, start, run (output and exit status), stop,
#   3. the board tests (platform/board/test) with pytest and labgrid over a new
#      board's environment,
#   4. no kernel splat in any console log of the stage.
#   WY_NATIVE_BUILD  native build dir with gwsim (build)
#   WY_BOARD_ENV     a labgrid environment to test instead of a new emulated
#                    board (a real unit: platform/board/real-unit.yaml)
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
native=${WY_NATIVE_BUILD:-$top/build}
gwsim=$native/bin/gwsim
python=/usr/bin/python3  # Debian's, which sees labgrid and pytest
start=$(date +%s)

step() { printf -- '-- board: %s\n' "$*"; }

[ -x "$gwsim" ] || { echo "test-board: no gwsim in $native (build it first)" >&2; exit 1; }
step "building what the board boots"
board_out=$(bash platform/board/board-build.sh "$native/board" "$top/build-mips-fw/fwimage" | tail -n 1)
step "built in $(( $(date +%s) - start )) s"

work=$(mktemp -d /tmp/wy-board.XXXXXX)
dev=$work/board
cleanup() {
  "$gwsim" board stop "$dev" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "test-board: $*" >&2; exit 1; }

step "gwsim board: create, start, run, stop"
"$gwsim" board create "$dev" --kernel "$board_out/vmlinux" --initrd "$board_out/rootfs.cpio.gz"
cmp -s "$dev/flash.bin" <("$gwsim" create "$work/fuse" >/dev/null && cat "$work/fuse/flash.bin") ||
  fail "a new board's flash is not the image a new FUSE device gets"
rm -rf "$work/fuse"
status=0; "$gwsim" board run "$dev" -- true 2>/dev/null || status=$?
[ "$status" -eq 125 ] || fail "run on a stopped board gave $status, not 125"
"$gwsim" board start "$dev"
# (command, expected output, expected status)
while IFS='|' read -r cmd want want_status; do
  status=0
  got=$(eval "\"\$gwsim\" board run \"\$dev\" -- $cmd") || status=$?
  [ "$status" -eq "$want_status" ] || fail "board run $cmd: status $status, not $want_status"
  [ "$got" = "$want" ] || fail "board run $cmd: output '$got', not '$want'"
done <<'CASES'
head -n 1 /proc/wysoc/wysupport_adslinfo|ADSL link status: up|0
sh -c 'exit 3'||3
echo 'two words' "it's"|two words it's|0
CASES
"$gwsim" board stop "$dev"
cp "$dev/console.log" "$work/gwsim-console.log"

step "board tests (pytest, labgrid)"
env=${WY_BOARD_ENV:-$dev/labgrid.yaml}
mkdir -p "$work/log"
status=0
"$python" -m pytest -p no:cacheprovider -q platform/board/test --lg-env "$env" \
  --lg-log "$work/log" || status=$?
[ "$status" -ne 5 ] || fail "pytest collected no board tests"
[ "$status" -eq 0 ] || fail "board tests failed (pytest status $status)"

step "kernel log: no splat"
"$python" platform/board/test/splat.py "$work/gwsim-console.log" "$work"/log/* ||
  fail "the kernel reported a splat (lines above)"
mkdir -p "$top/build/board-logs" && cp "$work"/log/* "$work/gwsim-console.log" "$top/build/board-logs/"
step "board stage passed in $(( $(date +%s) - start )) s"
