"""The production line on the board: each manufacturing write armed by ATBT,
read back from the real MTD device; the unit report; and the ROM-D commands,
which ask the kernel for the partitions' sizes (MEMGETINFO)."""
import pytest

MRD = 0x1FF00  # the manufacturing record in "bootloader" (/dev/mtd0)
OK = "\nOK"
FORBIDDEN = "Block0 is forbidden to write!\nERROR"

# (command, its answer, (record offset, bytes written there as hex))
WRITES = [
    ("wyci ATWriteVornaMac 0257590010A4 86 1 5",
     "MAC address  : 02:57:59:00:10:A4\nCountry Code : 86\nEngDebugFlag : 01\n"
     "FeatureBit   : 05\nMAC Number   : 04",
     [(72, "0257590010a4"), (100, "86"), (119, "01"), (120, "05")]),
    ("wyci ATSeriesNumber WY16A0001234Z", "Serial Number : WY16A0001234Z",
     [(104, "WY16A0001234Z".encode().hex())]),
    ("wyci ATWriteWpaPsk k3yOfTheUnit", "WPA PSK Key: k3yOfTheUnit",
     [(151, b"k3yOfTheUnit\0".hex())]),
]


@pytest.mark.parametrize("cmd,answer,fields", WRITES, ids=[w[0].split()[1] for w in WRITES])
def test_manufacturing_write_armed_and_read_back(board, cmd, answer, fields):
    assert board.ok("wyci ATBT 1") == OK
    assert board.ok(cmd) == answer
    for at, value in fields:
        assert board.hex("/dev/mtd0", MRD + at, len(value) // 2) == value
    # The arming is spent: the same write again is refused, flash unchanged.
    record = board.hex("/dev/mtd0", MRD, 167)
    assert board.sh(cmd)[0] == FORBIDDEN
    assert board.hex("/dev/mtd0", MRD, 167) == record


def test_unit_report_shows_what_the_line_wrote(board):
    for cmd, _, _ in WRITES:
        board.ok("wyci ATBT 1")
        board.ok(cmd)
    report = board.ok("wyci ATDumpROMMRD")
    for line in ("Serial Number          : WY16A0001234Z",
                 "First MAC Address      : 0257590010A4",
                 "Default Country Code   : 86",
                 "Main Feature Bits      : 05"):
        assert line in report
    assert board.ok("wyci ATShowWpaPsk") == "WPA PSK Key: k3yOfTheUnit"


def romd_shown(board):
    return board.sh("wyci romd show crc")[0]


# ROM-D: (set-up command, what `romd show crc` begins with afterwards)
ROMD_CASES = [
    ("wyci erase romd", "No ROM-D information."),
    ("wyci copy romt romd", "ROM-D exist! len = "),
    ("wyci erase romd", "No ROM-D information."),
]


def test_romd_kept_cleared_and_shown_through_the_kernels_partitions(board):
    for setup, shown in ROMD_CASES:
        out = board.ok(setup)
        assert out.endswith("OK"), out
        assert romd_shown(board).startswith(shown), setup
    board.ok("wyci erase romd")
    assert board.hex("/dev/mtd3", 0, 0x10000) == "ff" * 0x10000


def test_romd_dump_is_the_running_configuration(board):
    board.ok("wyapi set WebCurSet_Entry firewalldir_id WANtoLAN")
    board.ok("wyci copy romt romd")
    board.ok("wyci romd show xml")
    assert "WANtoLAN" in board.ok("cat /tmp/romd.cfg")
    board.ok("wyci erase romd")
