"""The firmware's own paths on the board, carried through power cycles and
reboots: the saved configuration, a restore, a firmware upgrade."""

WYLINUX_IMAGE = 0x7B0000  # "wylinux" up to ROM-D, its last erase block


def running(board, node, attr):
    return board.sh(f"wyapi get {node} {attr}")


def test_save_then_power_cycle_boots_the_saved_configuration(board):
    board.ok("wyapi set WebCurSet_Entry firewalldir_id WANtoLAN && wyapi commit WebCurSet_Entry")
    board.ok("wyapi set WebCurSet_Entry firewalldir_id LANtoWAN")  # not saved
    board.power_cycle()
    assert running(board, "WebCurSet_Entry", "firewalldir_id") == ("WANtoLAN", 0)


def test_restore_reboots_into_the_default_configuration(board):
    board.ok("wyapi set Board_Entry mark 1 && wyapi commit WebCurSet_Entry")
    assert running(board, "Board_Entry", "mark") == ("1", 0)
    board.reboot_by("wyci ATRestoredefault")
    assert running(board, "Board_Entry", "mark")[1] != 0
    # The restored configuration was saved: it outlives a power cycle too.
    board.power_cycle()
    assert running(board, "Board_Entry", "mark")[1] != 0


def md5(board, dev_or_file, length):
    return board.ok(f"head -c {length} {dev_or_file} | md5sum").split()[0]


def test_firmware_upgrade_carried_through_a_reboot_keeps_romd(board):
    board.ok(f"head -c {WYLINUX_IMAGE} /dev/mtd2 > /var/tmp/up_fw.bin")
    image = md5(board, "/var/tmp/up_fw.bin", WYLINUX_IMAGE)
    board.ok("wyci copy romt romd")
    romd = board.sh("wyci romd show crc")[0]
    # An image cut short is refused and "wylinux" stays as it was.
    board.ok("head -c 65536 /var/tmp/up_fw.bin > /var/tmp/short.bin")
    assert board.sh("fwpath upgrade /var/tmp/short.bin")[1] != 0
    assert md5(board, "/dev/mtd2", WYLINUX_IMAGE) == image
    # A broken first block, then the upgrade: the image is back after the reboot.
    board.ok("head -c 65536 /dev/zero > /tmp/zero.bin && mtd -f write /tmp/zero.bin wylinux")
    assert md5(board, "/dev/mtd2", WYLINUX_IMAGE) != image
    board.reboot_by("wyapi set System_Entry upgrade_fw 1 && wyapi set System_Entry reboot_type 1"
                    " && wyapi set WebCurSet_Entry UploadFileType 1"
                    " && wyapi commit System_Entry")
    assert md5(board, "/dev/mtd2", WYLINUX_IMAGE) == image
    assert board.sh("wyci romd show crc")[0] == romd
    board.ok("wyci erase romd")
