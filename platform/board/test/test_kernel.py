"""The platform kernel as the deliverables meet it on the board: the flash
partitions the kernel's MTD layer makes of the flash, and the command node
module."""
import pytest

# The device's layout, as the FUSE tier's /proc/mtd gives it.
PROC_MTD = """dev:    size   erasesize  name
mtd0: 00020000 00010000 "bootloader"
mtd1: 00010000 00010000 "romfile"
mtd2: 007c0000 00010000 "wylinux"
mtd3: 00010000 00010000 "romd"
mtd4: 00010000 00010000 "second_romfile\""""


def test_partitions_are_the_devices_layout(board):
    assert board.ok("cat /proc/mtd") == PROC_MTD
    # ROM-D is the last erase block of "wylinux": the same bytes either way.
    assert board.hex("/dev/mtd3", 0, 64) == board.hex("/dev/mtd2", 0x7B0000, 64)


# (what is written to /proc/wysoc/wyci_cmd as a printf format, the slot read back)
NODE_CASES = [
    ("wyci ATBT 1", "5"),
    ("wyci ATDumpROMMRD", "2"),
    ("adsl_diag romd show", "11"),
    ("wyci\\tdoRomfileInfo\\n", "12"),
    ("wyci NoSuchCommand", "0"),
    ("wyci", "0"),
    ("wyci atbt", "0"),
]


@pytest.mark.parametrize("line,slot", NODE_CASES)
def test_command_node_answers_the_slot_of_the_line(board, line, slot):
    board.ok(f"printf '{line}' > /proc/wysoc/wyci_cmd")
    assert board.ok("cat /proc/wysoc/wyci_cmd") == slot


def test_command_node_takes_at_most_4096_bytes_per_open_file(board):
    board.ok("echo 'wyci ATLedTest' > /proc/wysoc/wyci_cmd")
    # One write of 4097 bytes: refused, and nothing of it stored.
    board.ok("{ printf 'wyci ATBT '; head -c 4087 /dev/zero | tr '\\0' a; } > /tmp/long")
    out, status = board.sh("dd if=/tmp/long of=/proc/wysoc/wyci_cmd bs=8192")
    assert status != 0
    assert "too large" in out
    assert board.ok("cat /proc/wysoc/wyci_cmd") == "8"
    # Exactly the limit is taken.
    board.ok("head -c 4096 /tmp/long > /tmp/limit && dd if=/tmp/limit of=/proc/wysoc/wyci_cmd bs=8192")
    assert board.ok("cat /proc/wysoc/wyci_cmd") == "5"
    board.ok("rm /tmp/long /tmp/limit")


def test_adsl_information_reaches_the_diagnostic_tool(board):
    text = board.ok("cat /proc/wysoc/wysupport_adslinfo")
    assert text.startswith("ADSL link status: up")
    assert board.ok("adsl_diag info") == text


def test_module_unloads_and_loads_cleanly(board):
    board.ok("rmmod wysoc")
    out, status = board.sh("ls /proc/wysoc")
    assert status != 0
    board.ok("insmod /lib/modules/wysoc.ko")
    board.ok("echo 'wyci ATBT 1' > /proc/wysoc/wyci_cmd")
    assert board.ok("cat /proc/wysoc/wyci_cmd") == "5"


def test_module_leaks_nothing(board):
    if board.sh("test -e /sys/kernel/debug/kmemleak")[1] != 0:
        pytest.skip("this kernel has no kmemleak")
    for _ in range(3):
        board.ok("rmmod wysoc && insmod /lib/modules/wysoc.ko")
        board.ok("echo 'wyci ATBT 1' > /proc/wysoc/wyci_cmd && cat /proc/wysoc/wyci_cmd")
    # An object counts as leaked once two scans in a row find no reference.
    board.ok("echo scan > /sys/kernel/debug/kmemleak && sleep 6 && echo scan > /sys/kernel/debug/kmemleak")
    assert board.ok("cat /sys/kernel/debug/kmemleak") == ""


# The flash tool on the kernel's MTD devices: (arguments, status, what "romd"
# /dev/mtd3 holds afterwards as (offset, hex) pairs). /tmp/a is 100 bytes of
# 0xA5, /tmp/big one byte more than the partition.
FLASH_TOOL_CASES = [
    ("-f erase romd", 0, [(0, "ff" * 64), (0xFFC0, "ff" * 64)]),
    ("-f write /tmp/a romd", 0, [(0, "a5" * 100), (100, "ff" * 64)]),
    # Writing again erases first: a plain program would leave old AND new.
    ("-f write /tmp/b romd", 0, [(0, "5a" * 100), (100, "ff" * 64)]),
    ("-rf write /tmp/big romd", 1, [(0, "5a" * 100)]),
    ("-f write /tmp/a nosuch", 1, [(0, "5a" * 100)]),
    ("-f erase rom", 1, [(0, "5a" * 100)]),
    ("-f erase romd", 0, [(0, "ff" * 100)]),
]


def test_flash_tool_erases_and_programs_through_mtd(board):
    board.ok("head -c 100 /dev/zero | tr '\\0' '\\245' > /tmp/a"
             " && head -c 100 /dev/zero | tr '\\0' 'Z' > /tmp/b"
             " && head -c 65537 /dev/zero > /tmp/big")
    wylinux_end = board.hex("/dev/mtd2", 0x7AFFC0, 64)
    for args, status, expect in FLASH_TOOL_CASES:
        assert board.sh(f"mtd {args}")[1] == status, args
        for at, value in expect:
            assert board.hex("/dev/mtd3", at, len(value) // 2) == value, args
    # Only ROM-D's block was touched.
    assert board.hex("/dev/mtd2", 0x7AFFC0, 64) == wylinux_end
    board.ok("rm /tmp/a /tmp/b /tmp/big")


# What the bridge module's board needs of the kernel: (command, a line its
# output holds). BusyBox's ip names no veth peer; the kernel calls it vethN.
NETWORK_CASES = [
    ("ip link add wybr0 type bridge && ip link add wyv0 type veth && ip link set wyv0 master wybr0"
     " && ip -o link show wyv0", "master wybr0"),
    ("ip link set wybr0 up && ip -6 addr show dev lo", "inet6 ::1/128"),
    # A new network namespace holds its loopback device alone.
    ("unshare -n ip -o link | wc -l", "1"),
    ("cat /proc/net/packet", "sk"),
    ("ip link del wyv0 && ip link del wybr0 && ip -o link | grep -c wy || true", "0"),
]


@pytest.mark.parametrize("cmd,line", NETWORK_CASES, ids=[c[0].split(" && ")[0] for c in NETWORK_CASES])
def test_kernel_has_the_network_the_bridge_module_needs(board, cmd, line):
    out = board.ok(cmd)
    assert any(line in l for l in out.splitlines()), out
