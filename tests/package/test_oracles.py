#!/usr/bin/python3
"""Palm databases against readers and writers we did not write: Debian's
txt2pdbdoc, which writes PalmDOC databases, and libpalm-perl's Palm::PDB,
which reads and writes record and resource databases (palm_pdb.pl). The
databases they write must package, and what scripts/package tells of each
must agree with Palm::PDB's reading on its name, type, creator and count;
the databases our writer makes, for the demo and the tests, must read in
Palm::PDB as what we wrote.

Usage: test_oracles.py LIST_TOOL [unittest options]

LIST_TOOL is the program's list cutter built for this machine, which tells
the list's name. It runs scripts/package, which rewrites build/package/.
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

from tellwick_packager import palm_database
from tellwick_packager.list_tool import ListTool
from tests.support import package_apart

LIST = None  # the list's name, set by main
PALM_PDB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "palm_pdb.pl")

# What Palm::PDB writes: record databases with no record, with an empty one,
# with app-info and sort-info blocks, with a record as large as the handheld
# takes, and resource databases: an application and a web clipping one.
THEIR_DATABASES = [
    {"file": "Notes.pdb", "name": "Tellwick Notes", "records": [b"one", b"two", b"three"]},
    {"file": "Empty.pdb", "name": "Tellwick Empty", "records": []},
    {
        "file": "Info.pdb",
        "name": "Tellwick Info",
        "appinfo": bytes(range(40)),
        "sort": b"\x01\x02",
        "records": [b"a", b"", b"c"],
    },
    {"file": "Large.pdb", "name": "Tellwick Large", "records": [bytes(65505), b"small"]},
    {
        "file": "Viewer.prc",
        "name": "Tellwick Viewer",
        "type": "appl",
        "creator": "QTvw",
        "resources": [("code", 0, bytes(300)), ("code", 1, b"a program"), ("tFRM", 1000, b"")],
    },
    {
        "file": "Clip.pqa",
        "name": "Tellwick Clip",
        "type": "pqa ",
        "resources": [("pqa ", 1000, b"<html>a page</html>")],
    },
]
# What txt2pdbdoc writes: a short text, and a text of several 4 KiB records,
# compressed and not.
LONG_TEXT = "".join(f"Line {number} of the Tellwick manual.\n" for number in range(900))
THEIR_TEXTS = [
    ("Guide.pdb", "Tellwick Guide", [], "Put the handheld in its cradle.\n"),
    ("Manual.pdb", "Tellwick Manual", [], LONG_TEXT),
    ("Plain.pdb", "Tellwick Plain", ["-c"], LONG_TEXT),
]
# What our writer makes: its arguments.
OUR_DATABASES = [
    ("a record database", {"name": b"Tellwick Test", "records": [b"a record"]}),
    (
        "a record database with an app-info block",
        {"name": b"Tellwick Info", "records": [b"one", b"", b"three"], "app_info": b"info"},
    ),
    ("a record database with no record", {"name": b"Tellwick Empty"}),
    (
        "an application",
        {
            "name": b"Tellwick Viewer",
            "resources": [(b"code", 1, b"a program"), (b"tFRM", 1000, b"a form")],
            "database_type": b"appl",
            "creator": b"QTvw",
        },
    ),
]


def palm_pdb(*arguments, given=None):
    """What palm_pdb.pl tells; Palm::PDB's own warnings go to its output too."""
    return subprocess.run(
        [PALM_PDB, *arguments], input=given, capture_output=True, text=True, check=True
    ).stdout


def read_in_palm_pdb(files):
    return json.loads(palm_pdb("read", *files))


def write_their_databases(folder):
    """Writes every database of THEIR_DATABASES and THEIR_TEXTS into the
    folder; returns their file names."""
    palm_pdb(
        "write",
        given=json.dumps(
            [
                {
                    "type": "DATA",
                    "creator": "QTdm",
                    "backup": True,
                    **database,
                    "file": os.path.join(folder, database["file"]),
                    **{
                        block: database[block].hex()
                        for block in ("appinfo", "sort")
                        if block in database
                    },
                    **(
                        {"records": [record.hex() for record in database["records"]]}
                        if "records" in database
                        else {
                            "resources": [
                                [kind, number, data.hex()]
                                for kind, number, data in database["resources"]
                            ]
                        }
                    ),
                }
                for database in THEIR_DATABASES
            ]
        ),
    )
    for file, title, options, text in THEIR_TEXTS:
        with open(os.path.join(folder, "text"), "w") as source:
            source.write(text)
        subprocess.run(
            [
                "txt2pdbdoc",
                *options,
                title,
                os.path.join(folder, "text"),
                os.path.join(folder, file),
            ],
            check=True,
        )
        os.remove(os.path.join(folder, "text"))
    return [database["file"] for database in THEIR_DATABASES] + [file for file, *_ in THEIR_TEXTS]


class Oracles(unittest.TestCase):
    def test_their_databases_package_and_read_as_palm_pdb_reads_them(self):
        with tempfile.TemporaryDirectory() as payload:
            files = write_their_databases(payload)
            with open(os.path.join(payload, LIST), "w", newline="") as install_list:
                install_list.write("".join(f"{file}\r\n" for file in files))
            status, output, errors = package_apart("--json", payload)
            theirs = read_in_palm_pdb([os.path.join(payload, file) for file in files])
        self.assertEqual(status, 0, output + "\n".join(errors))
        report = json.loads(output)
        self.assertEqual(
            [finding for finding in report["findings"] if finding["severity"] == "error"], []
        )
        self.assertEqual(len(report["packages"]), 2)
        self.assertEqual(
            [
                (
                    database["file"],
                    database["name"],
                    database["type"],
                    database["creator"],
                    database["count"],
                    database["kind"] != "record database",
                )
                for database in report["databases"]
            ],
            [
                (
                    file,
                    database["name"],
                    database["type"],
                    database["creator"],
                    database["count"],
                    database["resource"],
                )
                for file, database in zip(files, theirs)
            ],
        )

    def test_our_databases_read_in_palm_pdb_as_written(self):
        with tempfile.TemporaryDirectory() as folder:
            files = []
            for number, (_, arguments) in enumerate(OUR_DATABASES):
                files.append(os.path.join(folder, f"{number}.pdb"))
                with open(files[-1], "wb") as file:
                    file.write(palm_database.write(**arguments))
            theirs = read_in_palm_pdb(files)
        for (title, arguments), database in zip(OUR_DATABASES, theirs):
            with self.subTest(title):
                resources = arguments.get("resources", [])
                self.assertEqual(
                    database,
                    {
                        "name": arguments["name"].decode(),
                        "type": arguments.get("database_type", palm_database.DATA_TYPE).decode(),
                        "creator": arguments.get("creator", palm_database.CREATOR).decode(),
                        "resource": bool(resources),
                        "count": len(resources or arguments.get("records", [])),
                        "appinfo": arguments["app_info"].hex() if "app_info" in arguments else None,
                        **(
                            {
                                "resources": [
                                    [kind.decode(), number, data.hex()]
                                    for kind, number, data in resources
                                ]
                            }
                            if resources
                            else {
                                "records": [record.hex() for record in arguments.get("records", [])]
                            }
                        ),
                    },
                )


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_oracles.py LIST_TOOL [unittest options]")
    LIST = ListTool(sys.argv.pop(1)).facts.list_name
    unittest.main()
