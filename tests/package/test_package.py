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
from tests.support import DATA, LIST_PATH_LIMIT, REPOSITORY, make_payload, package, package_apart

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


def package_path(name):
    return repository("build", "package", name)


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


def leave_stale_packages():
    os.makedirs(package_path(""), exist_ok=True)
    for name in (ZIP, SETUP):
        with open(package_path(name), "wb") as stale:
            stale.write(b"from an earlier run")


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
            "  0  no error: the packages are written, or with --check would be\n"
            "  1  errors found, or a step of the run failed: no package is written\n"
            "  2  a usage error",
            output,
        )
        for rule in Rule:
            self.assertRegex(output, f"\n  {rule.name} +{rule.severity}  ")

    def test_a_usage_error_exits_with_2(self):
        for title, arguments, message in [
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
        ]:
            with self.subTest(title):
                status, output, errors = package_apart(*arguments)
                self.assertEqual((status, output), (2, ""))
                self.assertTrue(errors[0].startswith("usage: scripts/package "), errors)
                self.assertIn(message, errors[-1])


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
    LIST = ListTool(sys.argv.pop(1)).facts.list_name
    unittest.main()
