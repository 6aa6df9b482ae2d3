#!/usr/bin/python3
"""Runs scripts/package as a vendor would, on payloads made at test time, and
checks what it says and what it leaves in build/package/: a good payload, a
refused one, the demo payload, reproducible packages, and --check, --json,
--help and usage errors. The rules themselves are test_checks.py's, and
signing is test_signing.py's.

Usage: test_package.py LIST_TOOL [unittest options, such as a test class]

LIST_TOOL is the program's list cutter built for this machine, which tells
the list's name. Every run rewrites build/package/, so these tests must not
run side by side.
"""
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import unittest
import zipfile

from tellwick_packager import pe_resources
from tellwick_packager.list_tool import ListTool
from tellwick_packager.palm_database import write
from tellwick_packager.rules import Rule
from tests.pe.resources import RT_MANIFEST, resources
from tests.support import (
    DATA,
    LIST_PATH_LIMIT,
    REPOSITORY,
    leave_stale_packages,
    make_payload,
    package,
    package_apart,
    package_path,
    run_package,
)

LIST_TOOL = None  # the list tool's path, set by main
LIST = None  # the list's name, set by main
ZIP = "TellwickPalmInstall.zip"
SETUP = "TellwickPalmSetup.exe"
TOP = "TellwickPalmInstall/"  # the ZIP's one folder
# A payload with errors of the list and of a handheld file, and a warning.
REFUSED = (
    b"guide.pdb\r\nmissing.pdb\r\n",
    {"guide.pdb": b"Install the guide first.\r\n", "extra.pdb": DATA},
)


def repository(*names):
    return os.path.join(REPOSITORY, *names)


def contents(path):
    with open(path, "rb") as file:
        return file.read()


def reports(lines):
    """The errors and warnings printed, less the warning that nearly every run prints."""
    limit_warning = LIST_PATH_LIMIT.format(list=LIST)
    return [
        line
        for line in lines
        if line.startswith(("error: ", "warning: ")) and line != limit_warning
    ]


def summary(lines):
    """The lines that tell each handheld file, and their total."""
    return [line for line in lines if line.startswith(("line ", "the handheld needs"))]


class Payloads(unittest.TestCase):
    def test_a_payload_with_errors_leaves_no_package_not_even_an_earlier_one(self):
        with tempfile.TemporaryDirectory() as folder:
            payload = make_payload(folder, LIST, *REFUSED)
            leave_stale_packages()
            status, lines = package(payload)
        self.assertEqual(status, 1, "\n".join(lines))
        self.assertEqual(
            reports(lines),
            [
                'error: line 2: "missing.pdb" names no file in the payload',
                'warning: "extra.pdb" in the payload is named nowhere in the list and is left out '
                "of the packages",
                'error: line 1: "guide.pdb" is no Palm database: it seems to be text, which Palm '
                "Desktop would queue only for the handheld to reject at the next HotSync operation",
            ],
        )
        self.assertEqual(lines[-1], "2 errors: no package was written")
        for name in (ZIP, SETUP):
            self.assertFalse(os.path.exists(package_path(name)), name)

    def test_the_zip_lays_files_out_where_the_program_looks(self):
        # The payload's own program and read-me are left out: the packages hold theirs.
        files = {
            path: write(f"Tellwick {number}".encode(), [b"a record"])
            for number, path in enumerate(("sub/x.pdb", "sub/y.pdb", "café.pdb", "a.pdb"))
        }
        files.update({"TellwickPalmInstall.exe": b"an old program", "Read Me.txt": b"the vendor's"})
        with tempfile.TemporaryDirectory() as folder:
            payload = make_payload(
                folder, LIST, b"sub\\x.pdb\r\nsub/y.pdb\r\ncaf\xe9.pdb\r\nA.PDB\r\n", files
            )
            status, lines = package(payload)
            self.assertEqual(status, 0, "\n".join(lines))
            with zipfile.ZipFile(package_path(ZIP)) as archive:
                self.assertEqual(
                    archive.namelist(),
                    [
                        TOP + "TellwickPalmInstall.exe",
                        TOP + LIST,
                        TOP + "Read Me.txt",
                        TOP + "sub/x.pdb",
                        TOP + "sub/y.pdb",
                        TOP + "café.pdb",
                        TOP + "a.pdb",
                    ],
                )
                for name in ("sub/x.pdb", "sub/y.pdb", "café.pdb", "a.pdb"):
                    self.assertEqual(archive.read(TOP + name), files[name])
                self.assertEqual(
                    archive.read(TOP + "TellwickPalmInstall.exe"),
                    contents(repository("build", "win32", "TellwickPalmInstall.exe")),
                )
                self.assertNotEqual(archive.read(TOP + "Read Me.txt"), files["Read Me.txt"])
                utf8_flags = {
                    info.filename: info.flag_bits & 0x800 != 0 for info in archive.infolist()
                }
                self.assertEqual(
                    [name for name, utf8 in utf8_flags.items() if utf8], [TOP + "café.pdb"]
                )


class Check(unittest.TestCase):
    """--check, --json and the command line itself."""

    def test_check_tells_what_packing_tells_and_writes_nothing(self):
        leave_stale_packages()
        status, lines = package("--check", "demo/payload")
        self.assertEqual(status, 0, "\n".join(lines))
        self.assertEqual(
            lines,
            [LIST_PATH_LIMIT.format(list=LIST)] + summary(package("demo/payload")[1]),
        )
        leave_stale_packages()
        package("--check", "demo/payload")
        for name in (ZIP, SETUP):
            self.assertEqual(contents(package_path(name)), b"from an earlier run")

    def test_check_of_a_payload_with_errors(self):
        with tempfile.TemporaryDirectory() as folder:
            payload = make_payload(folder, LIST, *REFUSED)
            status, lines = package("--check", payload)
        self.assertEqual(status, 1, "\n".join(lines))
        self.assertEqual(len(reports(lines)), 3, lines)
        self.assertEqual(lines[-1], "2 errors: the payload would not be packed")

    def test_json_holds_the_findings_that_text_tells(self):
        with tempfile.TemporaryDirectory() as folder:
            payload = make_payload(folder, LIST, *REFUSED)
            status, output, _ = package_apart("--check", "--json", payload)
            _, _, told = package_apart("--check", payload)
        self.assertEqual(status, 1)
        report = json.loads(output)
        self.assertEqual(
            [
                (finding["severity"], finding["rule"], finding["line"], finding["file"])
                for finding in report["findings"]
            ],
            [
                ("error", "names_no_file", 2, "missing.pdb"),
                ("warning", "left_out", None, "extra.pdb"),
                ("warning", "longest_folder", None, None),
                ("error", "no_palm_database", 1, "guide.pdb"),
            ],
        )
        self.assertEqual(
            [f"{finding['severity']}: {finding['message']}" for finding in report["findings"]],
            told[:-1],
        )
        self.assertEqual((report["databases"], report["bytes"]), ([], 0))
        self.assertNotIn("packages", report)

    def test_json_tells_each_database_and_the_packages(self):
        status, output, _ = package_apart("--json", "demo/payload")
        self.assertEqual(status, 0)
        report = json.loads(output)
        self.assertEqual(
            report["databases"],
            [
                {
                    "line": number,
                    "file": f"TellwickDemo{number}.pdb",
                    "name": f"Tellwick Demo {number}",
                    "kind": "record database",
                    "type": "DATA",
                    "creator": "QTdm",
                    "count": 2,
                    "bytes": 204,
                }
                for number in (1, 2)
            ],
        )
        self.assertEqual(report["bytes"], 408)
        self.assertEqual(
            report["packages"],
            [
                {"file": package_path(name), "bytes": os.path.getsize(package_path(name))}
                for name in (ZIP, SETUP)
            ],
        )

    def test_help_tells_every_option_the_exit_statuses_and_the_rules(self):
        status, output, errors = package_apart("--help")
        self.assertEqual((status, errors), (0, []))
        for option in (
            "--check",
            "--json",
            "--code-page N",
            "--sign KEY",
            "--password-file FILE",
            "--certificate FILE",
            "--pkcs11-module PATH",
            "--sign-command COMMAND",
            "--timestamp URL",
            "--ca-file FILE",
            "PAYLOAD_DIR",
        ):
            self.assertIn(option, output)
        self.assertIn(
            "exit status:\n"
            "  0    no error: the packages are written, or with --check would be\n"
            "  1    errors found, or a step of the run failed: no package is written\n"
            "  2    a usage error\n"
            "  130  interrupted by Ctrl-C: no package is written",
            output,
        )
        for rule in Rule:
            self.assertRegex(output, f"\n  {rule.name} +{rule.severity}  ")

    def test_a_usage_error_exits_with_2_and_with_json_is_one_document_too(self):
        for title, arguments, message in [
            (
                "no such payload folder",
                ["--check", "demo/no payload"],
                'argument PAYLOAD_DIR: "demo/no payload": No such file or directory',
            ),
            (
                "a file for the payload folder",
                ["--check", "README.md"],
                'argument PAYLOAD_DIR: "README.md" is no folder',
            ),
            (
                "a payload folder below a file",
                ["README.md/payload"],
                'argument PAYLOAD_DIR: "README.md/payload": Not a directory',
            ),
            ("no payload", ["--check"], "the following arguments are required: PAYLOAD_DIR"),
            ("an unknown option", ["--chek", "demo/payload"], "unrecognized arguments: --chek"),
            (
                "no such code page",
                ["--code-page", "65001", "demo/payload"],
                "invalid choice: 65001",
            ),
            (
                "signing a check",
                ["--check", "--sign", "x.pfx", "demo/payload"],
                "--check writes no package to sign",
            ),
            (
                "a signing command for a check",
                ["--check", "--sign-command", "true", "demo/payload"],
                "--check writes no package to sign",
            ),
            (
                "two routes of signing",
                ["--sign", "x.pfx", "--sign-command", "true", "demo/payload"],
                "argument --sign-command: not allowed with argument --sign",
            ),
        ]:
            with self.subTest(title):
                status, output, errors = package_apart(*arguments)
                self.assertEqual((status, output), (2, ""))
                self.assertTrue(errors[0].startswith("usage: scripts/package "), errors)
                self.assertIn(message, errors[-1])
                status, output, json_errors = package_apart("--json", *arguments)
                self.assertEqual((status, json_errors), (2, errors))
                finding = {
                    "severity": "error",
                    "rule": "usage",
                    "line": None,
                    "file": None,
                    "message": errors[-1].removeprefix("scripts/package: error: "),
                }
                packages = {} if "--check" in arguments else {"packages": []}
                self.assertEqual(
                    json.loads(output),
                    {"findings": [finding], "databases": [], "bytes": 0, **packages},
                )


# Code planted in the packager's process, run before it.
UNEXPECTED = """
from tellwick_packager import palm_database
def read(data):
    raise ZeroDivisionError("planted")
palm_database.read = read
"""
INTERRUPTED_CHECKING = """
import signal
from tellwick_packager import palm_database
read = palm_database.read
def interrupted_read(data):
    signal.raise_signal(signal.SIGINT)
    return read(data)
palm_database.read = interrupted_read
"""
# Ctrl-C as Python imports the command.
INTERRUPTED_IMPORTING = """
import signal, sys
class Interrupting:
    def find_spec(self, name, path, target=None):
        if name == "tellwick_packager.cli":
            signal.raise_signal(signal.SIGINT)
sys.meta_path.insert(0, Interrupting())
"""
# Ctrl-C once the ZIP is in the work folder, and again as that is removed.
INTERRUPTED_WRITING = """
import shutil, signal
from tellwick_packager import packing
write_zip, rmtree = packing.write_zip, shutil.rmtree
def interrupted_rmtree(*arguments, **keywords):
    signal.raise_signal(signal.SIGINT)
    rmtree(*arguments, **keywords)
def interrupted_write_zip(*arguments):
    write_zip(*arguments)
    shutil.rmtree = interrupted_rmtree
    signal.raise_signal(signal.SIGINT)
packing.write_zip = interrupted_write_zip
"""
INTERRUPTED_MOVING = """
import os, signal
rename = os.rename
def interrupted_rename(source, target):
    rename(source, target)
    if target.endswith(".zip"):
        signal.raise_signal(signal.SIGINT)
os.rename = interrupted_rename
"""
INTERRUPTED_TELLING = """
import json, signal
dump = json.dump
def interrupted_dump(*arguments, **keywords):
    signal.raise_signal(signal.SIGINT)
    dump(*arguments, **keywords)
json.dump = interrupted_dump
"""
# The system refuses every write past 4 KiB, as a full disk refuses any.
FULL_DISK = """
import resource
from tellwick_packager import packing
pack = packing.pack
def pack_on_a_full_disk(*arguments):
    resource.setrlimit(resource.RLIMIT_FSIZE, (4096, resource.RLIM_INFINITY))
    return pack(*arguments)
packing.pack = pack_on_a_full_disk
"""
# A makensis that writes half a setup and fails, first on the PATH that
# this plant, formatted with the folder it is in, sets.
FAILING_MAKENSIS = """#!/bin/sh
for argument; do
    case $argument in -DOUTFILE=*) printf 'half a setup' >"${argument#-DOUTFILE=}" ;; esac
done
echo 'Error: no setup today'
exit 1
"""
PATH_FIRST = """
import os
os.environ["PATH"] = {folder!r} + os.pathsep + os.environ["PATH"]
"""
# A build of the program that fails.
FAILING_BUILD = """
from tellwick_packager import tools
run = tools.run
def failing_run(command, rule, what):
    if command[0].endswith("build-windows"):
        command = ["sh", "-c", "echo 'no compiler today'; exit 1"]
    run(command, rule, what)
tools.run = failing_run
"""
# A list tool that tells the facts, but dies as it reads a list; the run
# takes the list tool that this plant, formatted with its path, names.
FAILING_LIST_TOOL = """#!/bin/sh
if [ "$1" = --facts ]; then exec {tool} --facts; fi
echo "no list today" >&2
kill -SEGV $$
"""
LIST_TOOL_AT = """
from tellwick_packager import tools
tools.list_tool = lambda: {path!r}
"""


def closed_pipe():
    """The writing end of a pipe whose reader has gone."""
    reader, writer = os.pipe()
    os.close(reader)
    return writer


class BadRuns(unittest.TestCase):
    """Runs that go wrong: each ends in one error with its rule, told as
    text and in the one JSON document, with no traceback and nothing left in
    build/package/."""

    def assert_nothing_left(self):
        for name in (ZIP, SETUP, "work"):
            self.assertFalse(os.path.exists(package_path(name)), name)

    def test_each_failure_is_one_error_with_its_rule(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "makensis"), "w") as makensis:
                makensis.write(FAILING_MAKENSIS)
            os.chmod(os.path.join(folder, "makensis"), 0o755)
            list_tool = os.path.join(folder, "install_list_entries")
            with open(list_tool, "w") as script:
                script.write(FAILING_LIST_TOOL.format(tool=LIST_TOOL))
            os.chmod(list_tool, 0o755)
            missing = os.path.join(folder, "no list tool")
            for title, arguments, plant, status, rule, error in [
                (
                    "an unexpected exception",
                    ["--check"],
                    UNEXPECTED,
                    1,
                    "unexpected",
                    r"the packager failed: ZeroDivisionError: planted \(in check_handheld_files, "
                    r"packaging/tellwick_packager/handheld_files\.py line \d+\); no rule expects "
                    r"this, so please report it",
                ),
                (
                    "Ctrl-C as Python imports the command",
                    ["--check"],
                    INTERRUPTED_IMPORTING,
                    130,
                    "interrupted",
                    "",
                ),
                (
                    "Ctrl-C while checking",
                    ["--check"],
                    INTERRUPTED_CHECKING,
                    130,
                    "interrupted",
                    "",
                ),
                (
                    "Ctrl-C while writing the packages, and again while tidying up",
                    [],
                    INTERRUPTED_WRITING,
                    130,
                    "interrupted",
                    "",
                ),
                (
                    "Ctrl-C between the moves of the ZIP and the setup",
                    [],
                    INTERRUPTED_MOVING,
                    130,
                    "interrupted",
                    "",
                ),
                (
                    "a full disk",
                    [],
                    FULL_DISK,
                    1,
                    "writing",
                    f'writing the packages failed: "{re.escape(package_path("work", "TellwickPalmInstall.exe"))}": File too large',
                ),
                (
                    "makensis fails",
                    [],
                    PATH_FIRST.format(folder=folder),
                    1,
                    "setup",
                    r"makensis failed:\nError: no setup today",
                ),
                (
                    "the program's build fails",
                    [],
                    FAILING_BUILD,
                    1,
                    "build",
                    r"building the program failed:\nno compiler today",
                ),
                (
                    "the list tool dies",
                    ["--check"],
                    LIST_TOOL_AT.format(path=list_tool),
                    1,
                    "list_tool",
                    f'the list tool failed on "{re.escape(repository("demo", "payload", LIST))}" '
                    r"\(Segmentation fault\):\nno list today",
                ),
                (
                    "no list tool",
                    ["--check"],
                    LIST_TOOL_AT.format(path=missing),
                    1,
                    "list_tool",
                    f'the list tool failed: "{re.escape(missing)}": No such file or directory',
                ),
            ]:
                with self.subTest(title):
                    error = error or "the run was interrupted"
                    leave_stale_packages()
                    told, lines = package(*arguments, "demo/payload", plant=plant)
                    self.assertEqual(told, status, "\n".join(lines))
                    if not arguments:
                        self.assert_nothing_left()
                    errors = [line for line in lines if line.startswith("error: ")]
                    self.assertEqual(len(errors), 1, lines)
                    self.assertRegex("\n".join(lines), f"(?m)^error: {error}$")
                    self.assertNotIn("Traceback", "\n".join(lines))
                    if not arguments:
                        self.assertEqual(lines[-1], "no package was written")
                    told, output, _ = package_apart(
                        "--json", *arguments, "demo/payload", plant=plant
                    )
                    self.assertEqual(told, status)
                    if not arguments:
                        self.assert_nothing_left()
                    report = json.loads(output)
                    errors = [
                        finding for finding in report["findings"] if finding["severity"] == "error"
                    ]
                    self.assertEqual([finding["rule"] for finding in errors], [rule])
                    self.assertRegex(errors[0]["message"], f"^{error}$")
                    self.assertEqual(report.get("packages"), None if arguments else [])

    def test_ctrl_c_once_the_run_has_ended_leaves_the_report_whole(self):
        status, output, errors = package_apart(
            "--check", "--json", "demo/payload", plant=INTERRUPTED_TELLING
        )
        self.assertEqual((status, errors), (0, []))
        self.assertEqual(len(json.loads(output)["databases"]), 2)

    def test_a_reader_that_stops_early_ends_the_run_quietly(self):
        # Killed by SIGPIPE, as Unix tools are, before any package is written.
        with tempfile.TemporaryDirectory() as folder:
            payload = make_payload(folder, LIST, *REFUSED)
            for title, arguments, streams in [
                ("the JSON document", ["--check", "--json", payload], {"stdout": closed_pipe()}),
                ("the summary", ["--check", "demo/payload"], {"stdout": closed_pipe()}),
                ("the findings", ["--check", payload], {"stderr": closed_pipe()}),
                ("the summary before packing", ["demo/payload"], {"stdout": closed_pipe()}),
            ]:
                with self.subTest(title):
                    leave_stale_packages()
                    streams = {"stdout": subprocess.PIPE, "stderr": subprocess.PIPE, **streams}
                    result = run_package(arguments, **streams)
                    for stream in streams.values():
                        if stream != subprocess.PIPE:
                            os.close(stream)
                    self.assertEqual(result.returncode, -signal.SIGPIPE, result)
                    # The other output holds no more than the findings it was told.
                    for line in (result.stdout or result.stderr or "").splitlines():
                        self.assertTrue(line.startswith(("error: ", "warning: ")), result)
                    if "--check" not in arguments:
                        self.assert_nothing_left()

    def test_head_takes_the_first_line_of_a_long_report(self):
        # A report that outgrows the pipe: the writer must outlive the reader.
        with tempfile.TemporaryDirectory() as folder:
            lines = b"".join(b"missing %d.pdb\r\n" % number for number in range(2000))
            payload = make_payload(folder, LIST, lines, {})
            result = subprocess.run(
                [
                    "bash",
                    "-c",
                    'set -o pipefail; "$@" | head -n 1',
                    "bash",
                    repository("scripts", "package"),
                    "--check",
                    "--json",
                    payload,
                ],
                capture_output=True,
                text=True,
            )
        self.assertEqual(
            (result.returncode, result.stdout, result.stderr), (128 + signal.SIGPIPE, "{\n", "")
        )


class Demo(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.status, cls.lines = package("demo/payload")

    def test_packs_with_only_the_folder_length_warning(self):
        self.assertEqual(self.status, 0, "\n".join(self.lines))
        self.assertIn(LIST_PATH_LIMIT.format(list=LIST), self.lines)
        self.assertEqual(reports(self.lines), [])

    def test_tells_both_databases(self):
        self.assertEqual(
            summary(self.lines),
            [
                'line 1: "TellwickDemo1.pdb": "Tellwick Demo 1", record database, type "DATA", '
                'creator "QTdm", 2 records, 204 bytes',
                'line 2: "TellwickDemo2.pdb": "Tellwick Demo 2", record database, type "DATA", '
                'creator "QTdm", 2 records, 204 bytes',
                "the handheld needs about 408 bytes for the 2 databases",
            ],
        )

    def test_zip_holds_one_top_folder_with_everything_the_program_reads(self):
        with zipfile.ZipFile(package_path(ZIP)) as archive:
            self.assertEqual(
                sorted(archive.namelist()),
                sorted(
                    TOP + name
                    for name in [
                        "TellwickPalmInstall.exe",
                        LIST,
                        "Read Me.txt",
                        "TellwickDemo1.pdb",
                        "TellwickDemo2.pdb",
                    ]
                ),
            )
            for name in (LIST, "TellwickDemo1.pdb", "TellwickDemo2.pdb"):
                self.assertEqual(
                    archive.read(TOP + name), contents(repository("demo", "payload", name))
                )

    def test_read_me_has_crlf_line_ends_and_the_folder_length(self):
        with zipfile.ZipFile(package_path(ZIP)) as archive:
            read_me = archive.read(TOP + "Read Me.txt")
        self.assertTrue(read_me.endswith(b"\r\n"))
        self.assertNotIn(b"\n", read_me.replace(b"\r\n", b""))
        self.assertNotIn(b"\r", read_me.replace(b"\r\n", b""))
        self.assertIn(b"233", read_me)

    def test_setup_carries_the_program_version_information(self):
        setup, program = (
            pe_resources.version_information(pe_resources.read(path))
            for path in (
                package_path(SETUP),
                repository("build", "win32", "TellwickPalmInstall.exe"),
            )
        )
        self.assertEqual(
            (setup.file_version, setup.product_version),
            (program.file_version, program.product_version),
        )
        self.assertEqual(
            [language for language, _ in setup.string_tables],
            [language for language, _ in program.string_tables],
        )
        self.assertEqual(
            setup.strings,
            {
                **program.strings,
                "InternalName": "TellwickPalmSetup",
                "OriginalFilename": "TellwickPalmSetup.exe",
            },
        )

    def test_its_handheld_files_are_what_the_demo_maker_writes(self):
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run(
                [sys.executable, repository("demo", "make_demo_files.py"), folder], check=True
            )
            self.assertEqual(sorted(os.listdir(folder)), ["TellwickDemo1.pdb", "TellwickDemo2.pdb"])
            for name in os.listdir(folder):
                self.assertEqual(
                    contents(os.path.join(folder, name)),
                    contents(repository("demo", "payload", name)),
                )

    def test_setup_runs_without_administrator_rights(self):
        # Windows elevates an unmarked program named "Setup", and the program
        # would then read the administrator's Palm Desktop.
        manifests = resources(pe_resources.read(package_path(SETUP)), RT_MANIFEST)
        manifest = [data for languages in manifests.values() for data in languages.values()][0]
        self.assertIn(b'level="asInvoker"', manifest)


class Reproducible(unittest.TestCase):
    def test_two_runs_give_the_same_bytes_though_file_times_differ(self):
        with tempfile.TemporaryDirectory() as folder:
            payload = make_payload(
                folder,
                LIST,
                b"sub\\a.pdb\r\nb.pdb\r\n",
                {"sub/a.pdb": DATA, "b.pdb": write(b"Tellwick Other", [b"a record"] * 3)},
            )
            runs = []
            for time in (1_000_000_000, 1_500_000_000):
                for name in ("sub/a.pdb", "b.pdb", LIST):
                    os.utime(os.path.join(payload, name), (time, time))
                status, lines = package(payload)
                self.assertEqual(status, 0, "\n".join(lines))
                runs.append([contents(package_path(name)) for name in (ZIP, SETUP)])
            self.assertEqual(runs[0][0], runs[1][0], "the ZIPs differ")
            self.assertEqual(runs[0][1], runs[1][1], "the setups differ")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_package.py LIST_TOOL [unittest options]")
    LIST_TOOL = sys.argv.pop(1)
    LIST = ListTool(LIST_TOOL).facts.list_name
    unittest.main()
