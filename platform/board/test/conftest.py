"""Board tests: pytest over a labgrid environment (--lg-env) whose target
"main" has a ShellStrategy; the emulated board of `gwsim board create` and a
real unit on a serial adapter look the same from here."""
import pytest

from splat import splats


class Board:
    """One board through its labgrid target: commands, power, reboots."""

    def __init__(self, target, strategy):
        self.target = target
        self.strategy = strategy

    @property
    def shell(self):
        return self.target.get_driver("ShellDriver")

    def sh(self, cmd, timeout=120):
        """Output (lines joined) and exit status of a shell command line."""
        out, _, status = self.shell.run(cmd, timeout=timeout)
        return "\n".join(out), status

    def ok(self, cmd, timeout=120):
        out, status = self.sh(cmd, timeout)
        assert status == 0, f"{cmd!r} ended with {status}:\n{out}"
        return out

    def hex(self, dev, offset, length):
        """Bytes of a device as hex digits, read on the board."""
        return self.ok(f"hexdump -v -e '1/1 \"%02x\"' -s {offset} -n {length} {dev}").strip()

    def power_cycle(self):
        # The kernel log goes with the power; read it first.
        assert self.kernel_splats() == []
        self.strategy.transition("off")
        self.strategy.transition("shell")

    def reboot_by(self, cmd, timeout=300):
        """Runs a command that ends in a reboot and waits for the next shell."""
        assert self.kernel_splats() == []
        self.shell.console.sendline(cmd)
        # The next boot's first kernel line, then its shell.
        self.shell.console.expect("Linux version", timeout=timeout)
        self.target.deactivate(self.shell)
        self.target.activate(self.shell)

    def kernel_splats(self):
        return splats(self.ok("dmesg"))


@pytest.fixture(scope="session")
def board(target, strategy):
    strategy.transition("shell")
    return Board(target, strategy)


@pytest.fixture(autouse=True)
def clean_kernel_log(board):
    """Every test leaves a kernel log without a splat. (labgrid's shell turns
    the console's kernel messages down, so the log is read on the board.)"""
    yield
    assert board.kernel_splats() == []
