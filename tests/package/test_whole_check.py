#!/usr/bin/python3
"""Feeds scripts/package --check whatever payload Hypothesis makes: names of
any bytes, links within and out of the payload, unreadable files and
folders, pipes, random bytes and Palm databases of ours, and lists of
arbitrary bytes or of the payload's own names. Whatever it is fed, the check
exits with 0, 1 or 2 and shows no traceback; --json writes one document of
the shape docs/vendor-guide.md tells; and that document tells the findings and the
summary that the text tells.

Usage: test_whole_check.py LIST_TOOL [unittest options]

LIST_TOOL is the program's list cutter built for this machine
(packaging/install_list_entries.cpp). Most examples run the command's own
main() in this process, with the list tool given; a few run scripts/package
itself. Run as root, as CI runs, the in-process checks run as nobody, who
cannot read what the payload keeps from its readers; scripts/package then
runs as root, who can.
"""
import io
import json
import os
import signal
import sys
import tempfile
import unittest

from hypothesis import given, settings, strategies

from tellwick_packager import cli, tools
from tellwick_packager.palm_database import write
from tellwick_packager.rules import Rule
from tellwick_packager.summary import summary_lines
from tests.support import (
    DATA,
    DEVICE,
    FOLDER,
    LOCKED,
    PIPE,
    SOCKET,
    UNLISTABLE,
    Link,
    Unreadable,
    as_reader,
    lock,
    make_entry,
    run_package,
)

LIST_TOOL = None  # the list tool's path, set by main
LIST_NAME = "TellwickPalm Files.txt"

# No example database in the source tree, and no deadline on a busy machine.
settings.register_profile("package", database=None, deadline=None, max_examples=150)
settings.load_profile("package")

# Names of any bytes: mostly plain ones, which a list may name; some in the
# code pages' characters and the bytes at the edges of what names hold; some
# bytes that are no UTF-8.
plain_names = strategies.text("abcdefghXYZ0123456789", min_size=1, max_size=8)
names_of_databases = strategies.tuples(plain_names, strategies.sampled_from([".pdb", ".prc"])).map(
    "".join
)
names = strategies.one_of(
    names_of_databases,
    plain_names,
    strategies.text(
        strategies.sampled_from(list("aZ9 .-_~\\éÉソ€\x01\x1f\x7f")), min_size=1, max_size=8
    ),
    strategies.binary(min_size=1, max_size=8).map(
        lambda data: os.fsdecode(data.replace(b"/", b"_").replace(b"\0", b"_"))
    ),
).filter(lambda name: name not in (".", ".."))
paths = strategies.lists(names, min_size=1, max_size=2).map(tuple)
database_names = strategies.one_of(
    strategies.text(
        strategies.characters(min_codepoint=0x20, max_codepoint=0x7E), min_size=1, max_size=31
    ).map(str.encode),
    strategies.binary(max_size=33),
)
pieces = strategies.binary(max_size=20)
databases = strategies.one_of(
    strategies.builds(write, database_names, strategies.lists(pieces, max_size=3)),
    strategies.builds(
        lambda name, resources: write(name, resources=resources),
        database_names,
        strategies.lists(
            strategies.tuples(
                strategies.binary(min_size=4, max_size=4), strategies.integers(0, 0xFFFF), pieces
            ),
            min_size=1,
            max_size=3,
        ),
    ),
)
contents = strategies.one_of(databases, databases, strategies.binary(max_size=120))
# What a payload entry is: a file and its bytes, one that its reader may not
# read, a pipe, a socket, a device (made only by root), a folder, one that
# may not be listed or not be entered either, or a link to another entry,
# out of the payload, to nothing, or to itself.
DEVICES = [DEVICE] if os.geteuid() == 0 else []
kinds = strategies.one_of(
    strategies.tuples(strategies.sampled_from(["file"] * 5 + ["unreadable"]), contents),
    strategies.tuples(
        strategies.sampled_from([PIPE, SOCKET, FOLDER, UNLISTABLE, LOCKED] + DEVICES)
    ),
    strategies.tuples(strategies.just("link"), paths),
    strategies.tuples(strategies.just("link"), strategies.sampled_from(["out", "nowhere", "self"])),
)
# The list: absent, of arbitrary bytes, or of lines that name the payload's
# entries, as the code page writes them or not, or are arbitrary bytes; or
# itself unreadable, no regular file, or a link out of the payload, to
# nothing or to itself.
line_ends = strategies.sampled_from([b"\r\n"] * 4 + [b"\n", b"\r", b"\0", b"\x1a"])


@strategies.composite
def payloads(draw):
    """Mostly any tree and any list, in code page 1252 or 932; some trees of
    plain names and Palm databases, every one named by a plain list, which
    may pass."""
    if draw(strategies.sampled_from([False] * 3 + [True])):
        plain_paths = strategies.lists(names_of_databases, min_size=1, max_size=2).map(tuple)
        tree = draw(
            strategies.dictionaries(
                plain_paths,
                strategies.tuples(strategies.just("file"), databases),
                min_size=1,
                max_size=4,
            )
        )
        return tree, ("file", b"".join("\\".join(path).encode() + b"\r\n" for path in tree)), 1252
    tree = draw(strategies.dictionaries(paths, kinds, max_size=6))
    code_page = draw(strategies.sampled_from([1252, 932]))
    how = draw(strategies.sampled_from(["lines", "lines", "lines", "bytes", "other"]))
    if how == "bytes":
        listed = ("file", draw(strategies.binary(max_size=300)))
    elif how == "other":
        listed = draw(
            strategies.sampled_from(
                [None, ("link", "out"), ("link", "nowhere"), ("link", "self")]
                + [(kind,) for kind in [PIPE, SOCKET, FOLDER] + DEVICES]
            )
        )
    else:
        # Mostly every entry, as the code page writes it where it can; and
        # lines of arbitrary bytes among them.
        lines = []
        for path in draw(strategies.permutations(sorted(tree))):
            if draw(strategies.sampled_from([True] * 4 + [False])):
                name = draw(strategies.sampled_from(["\\", "/"])).join(path)
                if draw(strategies.sampled_from([False] * 3 + [True])):
                    name = name.upper()
                try:
                    lines.append(name.encode(f"cp{code_page}"))
                except UnicodeEncodeError:
                    lines.append(os.fsencode(name))
        for _ in range(draw(strategies.integers(0, 2))):
            at = draw(strategies.integers(0, len(lines)))
            lines.insert(at, draw(strategies.binary(max_size=20)))
        data = b"".join(line + draw(line_ends) for line in lines)
        listed = (draw(strategies.sampled_from(["file"] * 5 + ["unreadable"])), data)
    return tree, listed, code_page


def lay_out(folder, tree, listed):
    """Makes the payload in folder/payload, beside a database outside it that
    links may lead to; what cannot be made where an earlier entry is, is left
    out. Returns the payload's path."""
    payload = os.path.join(folder, "payload")
    outside = os.path.join(folder, "outside.pdb")
    os.mkdir(payload)
    with open(outside, "wb") as file:
        file.write(DATA)
    entries = sorted(tree.items(), key=lambda entry: len(entry[0]))
    if listed:
        entries.append(((LIST_NAME,), listed))
    made = []
    for path, (kind, *what) in entries:
        full = os.path.join(payload, *path)
        if os.path.lexists(full):
            continue
        try:
            os.makedirs(os.path.dirname(full), exist_ok=True)
        except (FileExistsError, NotADirectoryError):
            continue
        if kind == "link":
            links = {"out": outside, "nowhere": os.path.join(payload, "nowhere"), "self": full}
            content = Link(links.get(what[0]) or os.path.join(payload, *what[0]))
        elif kind == "file":
            content = what[0]
        elif kind == "unreadable":
            content = Unreadable(what[0])
        else:
            content = kind
        make_entry(full, content)
        made.append((full, content))
    lock(made)
    return payload


def check_in_process(arguments):
    """Runs the command's main() here, with the list tool given and no
    packages to install; its exit status, standard output and standard
    error. main() installs its own signal handlers and ends with Ctrl-C
    held back; they are put back after."""
    outputs = [io.TextIOWrapper(io.BytesIO(), encoding="utf-8") for _ in range(2)]
    handlers = {number: signal.getsignal(number) for number in (signal.SIGINT, signal.SIGPIPE)}
    saved = sys.argv, sys.stdout, sys.stderr, tools.install_packages, tools.list_tool
    sys.argv = ["scripts/package", *arguments]
    sys.stdout, sys.stderr = outputs
    tools.install_packages = lambda purpose: None
    tools.list_tool = lambda: LIST_TOOL
    try:
        with as_reader():
            cli.main()
        status = None
    except SystemExit as exit:
        status = exit.code
    finally:
        sys.argv, sys.stdout, sys.stderr, tools.install_packages, tools.list_tool = saved
        for number, handler in handlers.items():
            signal.signal(number, handler)
        signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGINT})
    texts = []
    for output in outputs:
        output.flush()
        texts.append(output.buffer.getvalue().decode("utf-8"))
    return (status, *texts)


RULES = {rule.name for rule in Rule}
FINDING = {"severity", "rule", "line", "file", "message"}
DATABASE = {"line", "file", "name", "kind", "type", "creator", "count", "bytes"}


class WholeCheck(unittest.TestCase):
    def assert_told_alike(self, text_run, json_run):
        """Each run exits with 0, 1 or 2, alike, without a traceback; the
        JSON run writes one document of the documented shape, which tells
        what the text tells."""
        (status, output, errors), (json_status, document, json_errors) = text_run, json_run
        self.assertIn(status, (0, 1, 2), errors)
        self.assertEqual(json_status, status, json_errors)
        for told in (errors, json_errors):
            self.assertNotIn("Traceback", told)
        report = json.loads(document)
        self.assertEqual(set(report), {"findings", "databases", "bytes"})
        for finding in report["findings"]:
            self.assertEqual(set(finding), FINDING)
            self.assertIn(finding["severity"], ("error", "warning"))
            self.assertIn(finding["rule"], RULES)
            self.assertNotEqual(finding["rule"], Rule.unexpected.name, finding["message"])
            self.assertIsInstance(finding["line"], (int, type(None)))
            self.assertIsInstance(finding["file"], (str, type(None)))
            self.assertIsInstance(finding["message"], str)
        for database in report["databases"]:
            self.assertEqual(set(database), DATABASE)
        self.assertEqual(
            report["bytes"], sum(database["bytes"] for database in report["databases"])
        )
        if status == 2:
            self.assertEqual([finding["rule"] for finding in report["findings"]], ["usage"])
            return
        told = [f"{finding['severity']}: {finding['message']}" for finding in report["findings"]]
        lines = errors.splitlines()
        self.assertEqual(lines[: len(told)], told)
        closing = lines[len(told) :]
        count = sum(finding["severity"] == "error" for finding in report["findings"])
        self.assertEqual(status, 1 if count else 0)
        if count:
            self.assertRegex(
                "\n".join(closing), r"^(\d+ errors?: the payload would not be packed)?$"
            )
        else:
            self.assertEqual(closing, [])
        self.assertEqual(
            output.splitlines(), summary_lines(report["databases"]) if report["databases"] else []
        )

    @given(payloads())
    def test_in_process(self, made):
        tree, listed, code_page = made
        with tempfile.TemporaryDirectory() as folder:
            os.chmod(folder, 0o755)
            payload = lay_out(folder, tree, listed)
            options = ["--check", "--code-page", str(code_page)]
            self.assert_told_alike(
                check_in_process([*options, payload]),
                check_in_process([*options, "--json", payload]),
            )

    @settings(max_examples=10)
    @given(payloads())
    def test_whole_command(self, made):
        tree, listed, code_page = made
        with tempfile.TemporaryDirectory() as folder:
            payload = lay_out(folder, tree, listed)
            runs = []
            for json_option in ([], ["--json"]):
                result = run_package(
                    ["--check", "--code-page", str(code_page), *json_option, payload],
                    capture_output=True,
                )
                runs.append((result.returncode, result.stdout, result.stderr))
            self.assert_told_alike(*runs)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_whole_check.py LIST_TOOL [unittest options]")
    LIST_TOOL = sys.argv.pop(1)
    unittest.main()
