"""The File Install List read as the program reads it, by the list tool: the
program's own ReadInstallList built for this machine
(packaging/install_list_entries.cpp), which also tells what the checks must
know of the program."""
import json
import signal
import subprocess
from collections import namedtuple

from tellwick_packager.findings import Failure, escaped, shown
from tellwick_packager.rules import Rule

# What the program's own code says: the list's file name, the most bytes an
# entry holds before it is cut, the most bytes of a full path, and the
# program's report of a file that Palm Desktop has queued already, with %s
# for its name.
Facts = namedtuple("Facts", "list_name entry_max path_limit may_be_installed")
# One entry of the list as the program cuts it; name is None for an entry
# that the program skips.
Entry = namedtuple("Entry", "line cut zero_at name")


class ListTool:
    def __init__(self, path):
        self.path = path
        self.facts = Facts(**json.loads(self.run("--facts")))

    def run(self, argument):
        """What the tool prints; a Failure where it cannot start or fails."""
        try:
            result = subprocess.run([self.path, argument], capture_output=True)
        except OSError as error:
            raise Failure(
                Rule.list_tool, f"the list tool failed: {shown(self.path)}: {error.strerror}"
            ) from None
        code = result.returncode
        if code != 0:
            ended = f"exit status {code}" if code > 0 else signal.strsignal(-code)
            said = result.stderr.decode("utf-8", "backslashreplace").rstrip()
            raise Failure(
                Rule.list_tool,
                f"the list tool failed on {shown(argument)} ({ended})" + (said and f":\n{said}"),
            )
        return result.stdout

    def read(self, list_path):
        """The list's entries as the program cuts them, and where a 0x1A byte
        ended it: (line, bytes after it), or None."""
        entries = []
        end_of_list = None
        for line in self.run(list_path).splitlines():
            record = json.loads(line)
            if "end_of_list" in record:
                end_of_list = (record["line"], record["end_of_list"])
            else:
                name = record["name"]
                entries.append(
                    Entry(
                        record["line"],
                        record["cut"],
                        record["zero_at"],
                        None if name is None else bytes.fromhex(name),
                    )
                )
        return entries, end_of_list


def as_read(entry, code_page):
    """The entry's name as the program reads it, bytes of no character as \\xNN."""
    return escaped(entry.name.decode(f"cp{code_page}", "surrogateescape"))


def refusal(facts):
    """The program's report of a file queued already, quoted."""
    return '"' + facts.may_be_installed.replace("%s", "...") + '"'
