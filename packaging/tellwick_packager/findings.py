"""What the checks find, and how they show the names they speak of."""
from collections import namedtuple

from tellwick_packager.rules import ERROR

# One finding: its rule's severity; the name of the rule that found it; the
# list's line and the file it is about, where it is about one; and its text.
Finding = namedtuple("Finding", "severity rule line file message")


class Findings(list):
    """The findings of a run, in the order found, each handed to `tell` too
    where it is given."""

    def __init__(self, tell=None):
        super().__init__()
        self.tell = tell

    def add(self, rule, message, line=None, file=None):
        """Adds a finding of the rule (a rules.Rule), with the rule's severity."""
        finding = Finding(rule.severity, rule.name, line, file, message)
        self.append(finding)
        if self.tell:
            self.tell(finding)

    @property
    def errors(self):
        return sum(finding.severity == ERROR for finding in self)


class Failure(Exception):
    """A step of the run failed, under the rule (a rules.Rule), and the message says why."""

    def __init__(self, rule, message):
        super().__init__(message)
        self.rule = rule


def text(finding):
    """The finding as the command prints it."""
    return f"{finding.severity}: {finding.message}"


def escaped(text):
    """The text with control characters and the bytes of no character that
    "surrogateescape" kept written as \\xNN: how our Python writes text that
    a reader must see exactly."""
    return "".join(
        f"\\x{ord(c):02X}"
        if ord(c) < 0x20 or c == "\x7f"
        else f"\\x{ord(c) - 0xDC00:02X}"
        if 0xDC80 <= ord(c) <= 0xDCFF
        else c
        for c in text
    )


def shown(name):
    """The name escaped, in double quotes."""
    return f'"{escaped(name)}"'


def escaped_bytes(data):
    """Bytes with every byte but printable ASCII written as \\xNN, such as a
    database name or a four-byte code: the handheld's character set is not
    the desktop's, and what a byte above 0x7E reads as depends on the code
    page."""
    return escaped(data.decode("ascii", "surrogateescape"))


def shown_bytes(text):
    return f'"{escaped_bytes(text)}"'
