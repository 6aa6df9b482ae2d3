#!/usr/bin/python3
"""Checks payloads made at test time as scripts/package checks them, in this
process: each row of the tables a payload, and the findings it must give.

Usage: test_checks.py LIST_TOOL [unittest options, such as a test class]

LIST_TOOL is the program's list cutter built for this machine
(packaging/install_list_entries.cpp). Run as root, as CI runs, the checks
run as nobody, who cannot read what a payload keeps from its readers.
"""
import io
import os
import sys
import tempfile
import unittest
import zipfile

from tellwick_packager.checks import check_payload
from tellwick_packager.findings import Findings, text
from tellwick_packager.list_tool import ListTool, refusal
from tellwick_packager.palm_database import BACKUP, RESOURCE_DATABASE, write
from tellwick_packager.summary import summary, summary_lines
from tests.support import (
    DATA,
    DEVICE,
    FOLDER,
    LIST_PATH_LIMIT,
    LOCKED,
    PIPE,
    SOCKET,
    UNLISTABLE,
    Link,
    Unreadable,
    as_reader,
    make_payload,
    rewritten,
)

LIST_TOOL = None  # a ListTool, set by main
LONG_NAME = "a" * 236 + ".pdb"
MIDDLE_NAME = "b" * 196 + ".pdb"
# Names whose full path in the shortest folder, X:\TellwickPalmInstall\ (23
# bytes), is 255 bytes long, and one byte longer.
FITS_SHORTEST = "f" * 228 + ".pdb"
PASSES_SHORTEST = "p" * 229 + ".pdb"
# The longest name the program takes from a line, which no file of Linux bears.
LONGEST_NAME = "n" * 254 + ".pdb"
JAPANESE_NAME = "ソフト.pdb"  # in code page 932 "ソ" ends with the byte 0x5C


# Each payload's list bytes (None: no list), files, code page, exit status
# and every error and warning it gets, in order, with its rule; {payload}
# stands for its path, {list} for the list's name and {refusal} for the
# program's report of a file queued already.
PAYLOADS = [
    (
        "no list",
        None,
        {"a.pdb": DATA},
        1252,
        1,
        [("no_list", 'error: "{payload}" holds no "{list}"')],
    ),
    (
        "empty list",
        b"",
        {},
        1252,
        1,
        [
            (
                "names_nothing",
                "error: {list} names no file: the program would install nothing",
            )
        ],
    ),
    (
        "a name of no file",
        b"a.pdb\r\nmissing.pdb\r\n",
        {"a.pdb": DATA},
        1252,
        1,
        [("names_no_file", 'error: line 2: "missing.pdb" names no file in the payload')],
    ),
    (
        "a folder",
        b"sub\r\n",
        {"sub/a.pdb": DATA},
        1252,
        1,
        [
            ("names_a_folder", 'error: line 1: "sub" is a folder, not a file'),
            (
                "left_out",
                'warning: "sub/a.pdb" in the payload is named nowhere in the list and is left out '
                "of the packages",
            ),
        ],
    ),
    (
        "an empty line",
        b"a.pdb\r\n\r\n",
        {"a.pdb": DATA},
        1252,
        1,
        [("names_program_folder", 'error: line 2: "" names the program\'s own folder, not a file')],
    ),
    (
        "out with ..",
        b"..\\outside.pdb\r\n",
        {"../outside.pdb": DATA},
        1252,
        1,
        [("leads_out", 'error: line 1: "..\\outside.pdb" leads out of the payload with ".."')],
    ),
    (
        "a drive",
        b"C:\\a.pdb\r\n",
        {"a.pdb": DATA},
        1252,
        1,
        [
            (
                "names_a_drive",
                'error: line 1: "C:\\a.pdb" names a drive, outside the payload: the program reads every '
                "name from its own folder",
            ),
            (
                "left_out",
                'warning: "a.pdb" in the payload is named nowhere in the list and is left out of the '
                "packages",
            ),
        ],
    ),
    (
        "out through a symbolic link, to a name that begins as the payload's",
        b"link.pdb\r\n",
        {"link.pdb": Link("../payload.pdb"), "../payload.pdb": DATA},
        1252,
        1,
        [
            (
                "leads_out_through_link",
                'error: line 1: "link.pdb" leads out of the payload through a symbolic link',
            )
        ],
    ),
    (
        "a list that cannot be read",
        Unreadable(b"a.pdb\r\n"),
        {"a.pdb": DATA},
        1252,
        1,
        [("unreadable", 'error: "{list}" cannot be read: Permission denied')],
    ),
    (
        "a list that is a pipe",
        PIPE,
        {"a.pdb": DATA},
        1252,
        1,
        [("not_a_file", 'error: "{list}" is a pipe, not a regular file')],
    ),
    (
        "a list that is a socket",
        SOCKET,
        {"a.pdb": DATA},
        1252,
        1,
        [("not_a_file", 'error: "{list}" is a socket, not a regular file')],
    ),
    (
        "a list that is a device",
        DEVICE,
        {"a.pdb": DATA},
        1252,
        1,
        [("not_a_file", 'error: "{list}" is a character device, not a regular file')],
    ),
    (
        "a list that is a folder",
        FOLDER,
        {"a.pdb": DATA},
        1252,
        1,
        [("names_a_folder", 'error: "{list}" is a folder, not a file')],
    ),
    (
        "a list that leads out through a symbolic link",
        Link("../outside.txt"),
        {"../outside.txt": b"a.pdb\r\n", "a.pdb": DATA},
        1252,
        1,
        [
            (
                "leads_out_through_link",
                'error: "{list}" leads out of the payload through a symbolic link',
            )
        ],
    ),
    (
        "a list that is a symbolic link to nothing",
        Link("nowhere.txt"),
        {"a.pdb": DATA},
        1252,
        1,
        [("unreadable", 'error: "{list}" cannot be read: No such file or directory')],
    ),
    (
        "a list that is a symbolic link within the payload",
        Link("lists/list.txt"),
        {"lists/list.txt": b"a.pdb\r\n", "a.pdb": DATA},
        1252,
        0,
        [
            (
                "left_out",
                'warning: "lists/list.txt" in the payload is named nowhere in the list and is left '
                "out of the packages",
            )
        ],
    ),
    (
        "files that cannot be read",
        b"a.pdb\r\nnowhere.pdb\r\nloop.pdb\r\nsub\\b.pdb\r\n",
        {
            "a.pdb": Unreadable(DATA),
            "nowhere.pdb": Link("nowhere"),
            "loop.pdb": Link("loop.pdb"),
            "sub/b.pdb": DATA,
            "sub": UNLISTABLE,
        },
        1252,
        1,
        [
            ("unreadable", 'error: line 1: "a.pdb" cannot be read: Permission denied'),
            (
                "unreadable",
                'error: line 2: "nowhere.pdb" cannot be read: No such file or directory',
            ),
            (
                "unreadable",
                'error: line 3: "loop.pdb" cannot be read: Too many levels of symbolic links',
            ),
            (
                "unreadable",
                'error: line 4: "sub\\b.pdb" lies in the folder "sub", which cannot be listed: '
                "Permission denied",
            ),
        ],
    ),
    (
        "a payload that may not be listed",
        b"a.pdb\r\n",
        {"a.pdb": DATA, ".": UNLISTABLE},
        1252,
        1,
        [
            (
                "unreadable",
                'error: line 1: "a.pdb" lies in the payload, which cannot be listed: '
                "Permission denied",
            )
        ],
    ),
    (
        "a payload that may not be entered",
        b"a.pdb\r\n",
        {"a.pdb": DATA, ".": LOCKED},
        1252,
        1,
        [("unreadable", 'error: "{list}" cannot be read: Permission denied')],
    ),
    (
        "files that are no regular file",
        b"pipe.pdb\r\nsocket.pdb\r\nnull.pdb\r\n",
        {"pipe.pdb": PIPE, "socket.pdb": SOCKET, "null.pdb": DEVICE},
        1252,
        1,
        [
            ("not_a_file", 'error: line 1: "pipe.pdb" is a pipe, not a regular file'),
            ("not_a_file", 'error: line 2: "socket.pdb" is a socket, not a regular file'),
            ("not_a_file", 'error: line 3: "null.pdb" is a character device, not a regular file'),
        ],
    ),
    (
        "a line the program cuts",
        b"y" * 300 + b"\r\n",
        {},
        1252,
        1,
        [
            (
                "line_cut",
                "error: line 1: the line is longer than 258 bytes: the program cuts it after 259 bytes "
                'and asks for each piece as a file of its own; the first begins "' + "y" * 40 + '"',
            )
        ],
    ),
    (
        "the same file twice",
        b"a.pdb\r\nA.PDB\r\n",
        {"a.pdb": DATA},
        1252,
        1,
        [
            (
                "same_file",
                'error: line 2: "A.PDB" names the same file as line 1: the second request would fail '
                "with {refusal}",
            )
        ],
    ),
    (
        "one file name in two folders",
        b"one\\d.pdb\r\ntwo/d.pdb\r\n",
        {"one/d.pdb": DATA, "two/d.pdb": DATA},
        1252,
        1,
        [
            (
                "same_file_name",
                'error: line 2: "two/d.pdb" has the same file name as line 1: Palm Desktop queues '
                "files by name in one folder, so the second request would fail with {refusal}",
            )
        ],
    ),
    (
        "two payload files that only case tells apart",
        b"A.Pdb\r\n",
        {"a.pdb": DATA, "A.pdb": DATA},
        1252,
        1,
        [
            (
                "case_ambiguous",
                'error: line 1: "A.Pdb" matches "A.pdb" and "a.pdb" in the payload, which Windows '
                "cannot tell apart",
            ),
            (
                "left_out",
                'warning: "A.pdb" in the payload is named nowhere in the list and is left out of the '
                "packages",
            ),
            (
                "left_out",
                'warning: "a.pdb" in the payload is named nowhere in the list and is left out of the '
                "packages",
            ),
        ],
    ),
    (
        "a list saved as UTF-8",
        "café.pdb\r\n".encode("utf-8"),
        {"café.pdb": DATA},
        1252,
        1,
        [
            (
                "names_no_file",
                'error: line 1: "cafÃ©.pdb" names no file in the payload; the list seems to be saved as '
                'UTF-8, where these bytes read "café.pdb", but the program reads it in code page 1252: '
                "save the list in code page 1252",
            ),
            (
                "left_out",
                'warning: "café.pdb" in the payload is named nowhere in the list and is left out of '
                "the packages",
            ),
        ],
    ),
    (
        "a UTF-8 byte order mark",
        b"\xef\xbb\xbfa.pdb\r\n",
        {"a.pdb": DATA},
        1252,
        1,
        [
            (
                "names_no_file",
                'error: line 1: "ï»¿a.pdb" names no file in the payload; the list begins with a UTF-8 '
                "byte order mark, which the program reads as the start of this name: save the list in code "
                "page 1252 without one",
            ),
            (
                "left_out",
                'warning: "a.pdb" in the payload is named nowhere in the list and is left out of the '
                "packages",
            ),
        ],
    ),
    (
        "a byte of no character in code page 1252",
        b"a\x81.pdb\r\n",
        {},
        1252,
        1,
        [
            (
                "byte_not_in_code_page",
                'error: line 1: "a\\x81.pdb" holds the byte 0x81, which is no character in code page '
                "1252",
            )
        ],
    ),
    (
        "a byte of no character in code page 932",
        b"\x85\x40.pdb\r\n",
        {},
        932,
        1,
        [
            (
                "byte_not_in_code_page",
                'error: line 1: "\\x85@.pdb" holds the byte 0x85, which is no character in code page '
                "932",
            )
        ],
    ),
    (
        "code page 932 read in 1252, where 0x5C splits folders",
        JAPANESE_NAME.encode("cp932") + b"\r\n",
        {JAPANESE_NAME: DATA},
        1252,
        1,
        [
            ("names_no_file", 'error: line 1: "ƒ\\ƒtƒg.pdb" names no file in the payload'),
            (
                "left_out",
                f'warning: "{JAPANESE_NAME}" in the payload is named nowhere in the list and is left out '
                f"of the packages",
            ),
        ],
    ),
    (
        "lines ended by CR alone",
        b"a.pdb\rb.pdb\r",
        {"a.pdb": DATA, "b.pdb": DATA},
        1252,
        1,
        [
            (
                "not_in_file_names",
                'error: line 1: "a.pdb\\x0Db.pdb\\x0D" holds "\\x0D", which no Windows file name may '
                "hold; a CR that no LF follows stays in the name",
            ),
            (
                "left_out",
                'warning: "a.pdb" in the payload is named nowhere in the list and is left out of the '
                "packages",
            ),
            (
                "left_out",
                'warning: "b.pdb" in the payload is named nowhere in the list and is left out of the '
                "packages",
            ),
        ],
    ),
    (
        "the read-me's name",
        b"a.pdb\r\nread me.TXT\r\n",
        {"a.pdb": DATA, "Read Me.txt": DATA},
        1252,
        1,
        [
            (
                "own_name",
                'error: line 2: "read me.TXT" is the name of the read-me, which the packages hold there '
                "themselves",
            )
        ],
    ),
    (
        "a name too long for any folder",
        (LONG_NAME + "\r\n").encode(),
        {LONG_NAME: DATA},
        1252,
        1,
        [
            (
                "too_long_anywhere",
                f'error: line 1: "{LONG_NAME}" is 240 bytes long: even in X:\\TellwickPalmInstall\\ its '
                f"full path passes 255 bytes, and the program refuses it unless Windows keeps short (8.3) "
                f"names there",
            ),
        ],
    ),
    (
        "only a line that begins with a zero byte",
        b"\x00a.pdb\r\n",
        {"a.pdb": DATA},
        1252,
        1,
        [
            (
                "line_skipped",
                "warning: line 1: the line begins with a zero byte: the program skips it",
            ),
            (
                "names_nothing",
                "error: {list} names no file: the program would install nothing",
            ),
            (
                "left_out",
                'warning: "a.pdb" in the payload is named nowhere in the list and is left out of the '
                "packages",
            ),
        ],
    ),
    (
        "a zero byte in a name",
        b"a.pdb\x00.old\r\n",
        {"a.pdb": DATA},
        1252,
        0,
        [
            (
                "name_ended_early",
                'warning: line 1: a zero byte ends the name "a.pdb" early: the program ignores the rest '
                "of the line",
            )
        ],
    ),
    (
        "a 0x1A byte in a name",
        b"a.pdb\x1a.old\r\nb.pdb\r\n",
        {"a.pdb": DATA},
        1252,
        0,
        [
            (
                "list_ended_early",
                "warning: line 1: a 0x1A byte ends the list: the program never reads the 13 bytes after "
                "it",
            )
        ],
    ),
    ("a 0x1A byte that ends the file", b"a.pdb\r\n\x1a", {"a.pdb": DATA}, 1252, 0, []),
    (
        "a payload file that the list leaves out",
        b"a.pdb\r\n",
        {"a.pdb": DATA, "extra/b.pdb": DATA},
        1252,
        0,
        [
            (
                "left_out",
                'warning: "extra/b.pdb" in the payload is named nowhere in the list and is left out of '
                "the packages",
            )
        ],
    ),
    (
        "a name that differs from the file only in case",
        b"SUB\\A.PDB\n",
        {"sub/a.pdb": DATA},
        1252,
        0,
        [],
    ),
    (
        "code page 932",
        JAPANESE_NAME.encode("cp932") + b"\r\n",
        {JAPANESE_NAME: DATA},
        932,
        0,
        [],
    ),
    (
        "a long name",
        (MIDDLE_NAME + "\r\n").encode(),
        {MIDDLE_NAME: DATA},
        1252,
        0,
        [
            (
                "longest_folder",
                f"warning: the program's folder may be at most 55 bytes long, its trailing backslash "
                f"included, unless Windows keeps short (8.3) names there: in a longer one the full path "
                f'of line 1, "{MIDDLE_NAME}" (200 bytes), passes 255 bytes and the program refuses it',
            )
        ],
    ),
    (
        "a line as long as the program reads whole",
        b"a.pdb\x00" + b"x" * 252 + b"\r\n",
        {"a.pdb": DATA},
        1252,
        0,
        [
            (
                "name_ended_early",
                'warning: line 1: a zero byte ends the name "a.pdb" early: the program ignores the rest '
                "of the line",
            )
        ],
    ),
    (
        "a line one byte longer, which the program cuts",
        b"a.pdb\x00" + b"x" * 253 + b"\r\n",
        {"a.pdb": DATA},
        1252,
        1,
        [
            (
                "line_cut",
                "error: line 1: the line is longer than 258 bytes: the program cuts it after 259 bytes "
                'and asks for each piece as a file of its own; the first begins "a.pdb"',
            ),
            (
                "left_out",
                'warning: "a.pdb" in the payload is named nowhere in the list and is left out of the '
                "packages",
            ),
        ],
    ),
    (
        "names as long as fit in the shortest folder, and one byte longer",
        (FITS_SHORTEST + "\r\n" + PASSES_SHORTEST + "\r\n").encode(),
        {FITS_SHORTEST: DATA, PASSES_SHORTEST: write(b"Tellwick Longer", [b"a record"])},
        1252,
        1,
        [
            (
                "too_long_anywhere",
                f'error: line 2: "{PASSES_SHORTEST}" is 233 bytes long: even in X:\\TellwickPalmInstall\\ '
                f"its full path passes 255 bytes, and the program refuses it unless Windows keeps short "
                f"(8.3) names there",
            ),
        ],
    ),
    (
        "a name as long as fits in the shortest folder",
        (FITS_SHORTEST + "\r\n").encode(),
        {FITS_SHORTEST: DATA},
        1252,
        0,
        [
            (
                "longest_folder",
                f"warning: the program's folder may be at most 23 bytes long, its trailing backslash "
                f"included, unless Windows keeps short (8.3) names there: in a longer one the full path "
                f'of line 1, "{FITS_SHORTEST}" (232 bytes), passes 255 bytes and the program refuses it',
            ),
        ],
    ),
    (
        "the longest name a line holds, longer than any full path",
        (LONGEST_NAME + "\r\n").encode(),
        {},
        1252,
        1,
        [
            (
                "names_no_file",
                f'error: line 1: "{LONGEST_NAME}" names no file in the payload',
            ),
            (
                "too_long_anywhere",
                f'error: line 1: "{LONGEST_NAME}" is 258 bytes long: even in X:\\TellwickPalmInstall\\ '
                f"its full path passes 255 bytes, and the program refuses it unless Windows keeps short "
                f"(8.3) names there",
            ),
        ],
    ),
    (
        "a name as long as the list's",
        b"a" * 18 + b".pdb\r\n",
        {"a" * 18 + ".pdb": DATA},
        1252,
        0,
        [],
    ),
    (
        "a name one byte longer than the list's",
        b"a" * 19 + b".pdb\r\n",
        {"a" * 19 + ".pdb": DATA},
        1252,
        0,
        [
            (
                "longest_folder",
                "warning: the program's folder may be at most 232 bytes long, its trailing backslash "
                "included, unless Windows keeps short (8.3) names there: in a longer one the full path "
                f'of line 1, "{"a" * 19}.pdb" (23 bytes), passes 255 bytes and the program refuses it',
            )
        ],
    ),
    (
        "the first and last control characters, which no Windows name holds",
        b"a\x01.pdb\r\na\x1f.pdb\r\n",
        {},
        1252,
        1,
        [
            (
                "not_in_file_names",
                'error: line 1: "a\\x01.pdb" holds "\\x01", which no Windows file name may hold',
            ),
            (
                "not_in_file_names",
                'error: line 2: "a\\x1F.pdb" holds "\\x1F", which no Windows file name may hold',
            ),
        ],
    ),
    (
        "the first and last drive letters",
        b"A:a.pdb\r\nZ:a.pdb\r\na:a.pdb\r\nz:a.pdb\r\n",
        {},
        1252,
        1,
        [
            (
                "names_a_drive",
                f'error: line {line}: "{drive}:a.pdb" names a drive, outside the payload: the program '
                f"reads every name from its own folder",
            )
            for line, drive in enumerate("AZaz", start=1)
        ],
    ),
]


def zip_archive():
    archive = io.BytesIO()
    with zipfile.ZipFile(archive, "w") as writer:
        writer.writestr("guide.pdb", DATA)
    return archive.getvalue()


TWO_RECORDS = write(b"Tellwick Two", [b"one", b"two"])  # at 96 and 99
GUIDE = write(b"TellwickGuide", [b"one"])
VIEWER = write(
    b"Tellwick Viewer",
    resources=[(b"code", 1, b"a program"), (b"tFRM", 1000, b"a form")],
    database_type=b"appl",
)


def application(name, code=b"a program", **keywords):
    """A resource database of one resource, whose data lies from byte 90 on."""
    return write(name, resources=[(b"code", 1, code)], database_type=b"appl", **keywords)


CLIPPING = write(b"Tellwick Clip", resources=[(b"pqa ", 1000, b"a page")], database_type=b"pqa ")
REJECTED = (
    "which Palm Desktop would queue only for the handheld to reject at the next "
    "HotSync operation"
)
# Payloads whose handheld files break one rule each of reading them, or pass
# at a rule's edge; laid out as PAYLOADS.
DATABASES = [
    (
        "a text file",
        b"ReadMe.txt\r\n",
        {"ReadMe.txt": b"Install the guide first.\r\n"},
        1252,
        1,
        [
            (
                "no_palm_database",
                f'error: line 1: "ReadMe.txt" is no Palm database: it seems to be text, {REJECTED}',
            )
        ],
    ),
    (
        "an empty file",
        b"Viewer.prc\r\n",
        {"Viewer.prc": b""},
        1252,
        1,
        [
            (
                "no_palm_database",
                f'error: line 1: "Viewer.prc" is no Palm database: it is empty, {REJECTED}',
            )
        ],
    ),
    (
        "an image",
        b"a.pdb\r\n",
        {"a.pdb": b"\x89PNG\r\n\x1a\n\0\0\0\rIHDR" + bytes(100)},
        1252,
        1,
        [
            (
                "no_palm_database",
                f'error: line 1: "a.pdb" is no Palm database: it seems to be a PNG image, {REJECTED}',
            )
        ],
    ),
    (
        "an archive",
        b"a.pdb\r\n",
        {"a.pdb": zip_archive()},
        1252,
        1,
        [
            (
                "no_palm_database",
                f'error: line 1: "a.pdb" is no Palm database: it seems to be a ZIP archive, {REJECTED}',
            )
        ],
    ),
    (
        "a file too short for its header",
        b"a.pdb\r\n",
        {"a.pdb": DATA[:40]},
        1252,
        1,
        [
            (
                "too_short",
                'error: line 1: "a.pdb" is 40 bytes long, too short for the 78-byte header of a Palm '
                "database",
            )
        ],
    ),
    (
        "a database name without its terminating zero",
        b"a.pdb\r\n",
        {"a.pdb": write(b"Tellwick Guide for the handheld!", [b"a record"])},
        1252,
        1,
        [
            (
                "name_unterminated",
                'error: line 1: "a.pdb" has a database name with no terminating zero byte within its 32 '
                "bytes",
            )
        ],
    ),
    (
        "an empty database name",
        b"a.pdb\r\n",
        {"a.pdb": write(b"", [b"a record"])},
        1252,
        1,
        [("name_empty", 'error: line 1: "a.pdb" has an empty database name')],
    ),
    (
        "a database name the handheld cannot show",
        b"a.pdb\r\n",
        {"a.pdb": write(b"Caf\xe9 Guide", [b"a record"])},
        1252,
        1,
        [
            (
                "name_unshowable",
                'error: line 1: "a.pdb" has the database name "Caf\\xE9 Guide", with the byte 0xE9: Palm '
                "OS takes only ASCII characters from 0x20 to 0x7E in database names",
            )
        ],
    ),
    (
        "a list past the end of the file",
        b"a.pdb\r\n",
        {"a.pdb": rewritten(DATA, count=9)},
        1252,
        1,
        [
            (
                "list_past_end",
                'error: line 1: "a.pdb" counts 9 entries in its header, whose list would end at byte 150, '
                "past the end of the file at 96",
            )
        ],
    ),
    (
        "a record past the end of the file",
        b"a.pdb\r\n",
        {"a.pdb": rewritten(DATA, [5000])},
        1252,
        1,
        [
            (
                "data_outside",
                'error: line 1: "a.pdb" has record 1 of 1 at byte 5,000, past the end of the file at 96',
            )
        ],
    ),
    (
        "a record inside the list",
        b"a.pdb\r\n",
        {"a.pdb": rewritten(DATA, [80])},
        1252,
        1,
        [
            (
                "data_outside",
                'error: line 1: "a.pdb" has record 1 of 1 at byte 80, inside its header and list, which '
                "end at byte 86",
            )
        ],
    ),
    (
        "offsets that go backwards",
        b"a.pdb\r\n",
        {"a.pdb": rewritten(TWO_RECORDS, [99, 96])},
        1252,
        1,
        [
            (
                "offsets_backwards",
                'error: line 1: "a.pdb" has record 2 of 2 at byte 96, before record 1 of 2 at byte 99: the '
                "list's offsets go backwards",
            )
        ],
    ),
    (
        "an app-info block past the end of the file",
        b"a.pdb\r\n",
        {"a.pdb": rewritten(DATA, app_info=9999)},
        1252,
        1,
        [
            (
                "data_outside",
                'error: line 1: "a.pdb" has the app-info block at byte 9,999, past the end of the file at '
                "96",
            )
        ],
    ),
    (
        "a sort-info block inside the header",
        b"a.pdb\r\n",
        {"a.pdb": rewritten(DATA, sort_info=40)},
        1252,
        1,
        [
            (
                "data_outside",
                'error: line 1: "a.pdb" has the sort-info block at byte 40, inside its header and list, '
                "which end at byte 86",
            )
        ],
    ),
    (
        "a resource larger than the handheld holds in one piece",
        b"Viewer.prc\r\n",
        {
            "Viewer.prc": write(
                b"Tellwick Viewer", resources=[(b"code", 1, bytes(65506))], database_type=b"appl"
            )
        },
        1252,
        1,
        [
            (
                "piece_too_large",
                'error: line 1: "Viewer.prc" holds 65,506 bytes in resource "code" 1: the handheld keeps '
                "at most 65,505 bytes in one piece",
            )
        ],
    ),
    (
        "two files of one database name",
        b"Guide.pdb\r\nNotes.pdb\r\n",
        {"Guide.pdb": GUIDE, "Notes.pdb": write(b"TellwickGuide", [b"two"])},
        1252,
        1,
        [
            (
                "same_database_name",
                'error: line 2: "Notes.pdb" holds the database "TellwickGuide", as line 1\'s "Guide.pdb" '
                "does: the handheld knows a database by its name, so installing the second replaces the "
                "first",
            )
        ],
    ),
    (
        "two database names told apart only by case",
        b"Guide.pdb\r\nNotes.pdb\r\n",
        {"Guide.pdb": GUIDE, "Notes.pdb": write(b"TELLWICKGUIDE", [b"two"])},
        1252,
        1,
        [
            (
                "same_database_name",
                'error: line 2: "Notes.pdb" holds the database "TELLWICKGUIDE", whose name differs only in '
                'case from that of line 1\'s "Guide.pdb", "TellwickGuide": Palm Desktop backs each '
                "database up to a file named after it, and Windows tells no case apart, so one copy "
                "replaces the other",
            )
        ],
    ),
    (
        "a record database as .prc",
        b"Guide.PRC\r\n",
        {"Guide.PRC": DATA},
        1252,
        0,
        [
            (
                "extension_disagrees",
                'warning: line 1: "Guide.PRC" is a record database, whose file name ends in .pdb',
            )
        ],
    ),
    (
        "a resource database as .pdb",
        b"Viewer.pdb\r\n",
        {"Viewer.pdb": VIEWER},
        1252,
        0,
        [
            (
                "extension_disagrees",
                'warning: line 1: "Viewer.pdb" is a resource database, whose file name ends in .prc or '
                ".pqa",
            )
        ],
    ),
    (
        "a database without the backup flag",
        b"a.pdb\r\n",
        {"a.pdb": write(b"Tellwick Test", [b"a record"], attributes=0)},
        1252,
        0,
        [
            (
                "no_backup",
                'warning: line 1: "a.pdb" has no backup flag: Palm Desktop keeps no copy of the database, '
                "and the user loses it with the handheld's data",
            )
        ],
    ),
    (
        "a record as large as the handheld holds in one piece",
        b"a.pdb\r\n",
        {"a.pdb": write(b"Tellwick Big", [bytes(65505)])},
        1252,
        0,
        [],
    ),
    ("a web clipping application", b"clip.pqa\r\n", {"clip.pqa": CLIPPING}, 1252, 0, []),
    (
        "a database whose name begins as a Windows program does",
        b"a.pdb\r\n",
        {"a.pdb": write(b"MZ Tracker", [b"a record"])},
        1252,
        0,
        [],
    ),
    (
        "a file one byte too short for its header, and a header alone",
        b"short.pdb\r\nempty.prc\r\n",
        {
            "short.pdb": DATA[:77],
            "empty.prc": write(b"Tellwick Empty", attributes=BACKUP | RESOURCE_DATABASE)[:78],
        },
        1252,
        1,
        [
            (
                "too_short",
                'error: line 1: "short.pdb" is 77 bytes long, too short for the 78-byte header of a '
                "Palm database",
            )
        ],
    ),
    (
        "database names of 32 bytes, which leave no room for the terminating zero, and of 31",
        b"a.prc\r\nb.pdb\r\n",
        {
            "a.prc": application(b"Tellwick Viewer for the handheld"),
            "b.pdb": write(b"Tellwick Guide for the handheld", [b"a record"]),
        },
        1252,
        1,
        [
            (
                "name_unterminated",
                'error: line 1: "a.prc" has a database name with no terminating zero byte within its 32 '
                "bytes",
            )
        ],
    ),
    (
        "an empty resource database name",
        b"a.prc\r\n",
        {"a.prc": application(b"")},
        1252,
        1,
        [("name_empty", 'error: line 1: "a.prc" has an empty database name')],
    ),
    (
        "database names with the bytes at the edges of what the handheld shows",
        b"a.prc\r\nb.pdb\r\nc.pdb\r\n",
        {
            "a.prc": application(b"Tellwick\x7f"),
            "b.pdb": write(b"Tellwick\x1f", [b"a record"]),
            "c.pdb": write(b" Tellwick~", [b"a record"]),
        },
        1252,
        1,
        [
            (
                "name_unshowable",
                f'error: line {line}: "{file}" has the database name "Tellwick\\x{byte}", with the byte '
                f"0x{byte}: Palm OS takes only ASCII characters from 0x20 to 0x7E in database names",
            )
            for line, file, byte in ((1, "a.prc", "7F"), (2, "b.pdb", "1F"))
        ],
    ),
    (
        "a resource list that ends one byte past the file's end, and a record list that ends at it",
        b"a.prc\r\nb.pdb\r\n",
        {
            "a.prc": application(b"Tellwick Cut")[:87],
            "b.pdb": rewritten(write(b"Tellwick Edge", [b""])[:86], [86]),
        },
        1252,
        1,
        [
            (
                "list_past_end",
                'error: line 1: "a.prc" counts 1 entries in its header, whose list would end at byte 88, '
                "past the end of the file at 87",
            )
        ],
    ),
    (
        "data at the list's end and at the file's end, and a byte before and past them",
        b"a.pdb\r\nb.pdb\r\nc.prc\r\nd.prc\r\n",
        {
            "a.pdb": rewritten(write(b"Tellwick Inside", [b"a record"]), [85]),
            "b.pdb": rewritten(write(b"Tellwick Start", [b"a record"]), [86]),
            "c.prc": rewritten(application(b"Tellwick Past"), [100]),
            "d.prc": rewritten(application(b"Tellwick End"), [99]),
        },
        1252,
        1,
        [
            (
                "data_outside",
                'error: line 1: "a.pdb" has record 1 of 1 at byte 85, inside its header and list, which '
                "end at byte 86",
            ),
            (
                "data_outside",
                'error: line 3: "c.prc" has resource "code" 1 at byte 100, past the end of the file at 99',
            ),
        ],
    ),
    (
        "resource offsets that go backwards, and record offsets that are equal",
        b"a.prc\r\nb.pdb\r\n",
        {"a.prc": rewritten(VIEWER, [109, 100]), "b.pdb": rewritten(TWO_RECORDS, [96, 96])},
        1252,
        1,
        [
            (
                "offsets_backwards",
                'error: line 1: "a.prc" has resource "tFRM" 1000 at byte 100, before resource "code" 1 '
                "at byte 109: the list's offsets go backwards",
            )
        ],
    ),
    (
        "a record and an app-info block larger than the handheld holds in one piece, and a "
        "resource as large",
        b"a.pdb\r\nb.pdb\r\nc.prc\r\n",
        {
            "a.pdb": write(b"Tellwick Big", [bytes(65506)]),
            "b.pdb": write(b"Tellwick Info", [b"a record"], app_info=bytes(65506)),
            "c.prc": application(b"Tellwick Huge", bytes(65505)),
        },
        1252,
        1,
        [
            (
                "piece_too_large",
                f'error: line {line}: "{file}" holds 65,506 bytes in {what}: the handheld keeps at most '
                f"65,505 bytes in one piece",
            )
            for line, file, what in (
                (1, "a.pdb", "record 1 of 1"),
                (2, "b.pdb", "the app-info block"),
            )
        ],
    ),
    (
        "a resource database without the backup flag",
        b"a.prc\r\n",
        {"a.prc": application(b"Tellwick Viewer", attributes=0)},
        1252,
        0,
        [
            (
                "no_backup",
                'warning: line 1: "a.prc" has no backup flag: Palm Desktop keeps no copy of the database, '
                "and the user loses it with the handheld's data",
            )
        ],
    ),
    (
        "two resource databases of one name",
        b"a.prc\r\nb.prc\r\n",
        {"a.prc": application(b"Tellwick Viewer"), "b.prc": application(b"Tellwick Viewer")},
        1252,
        1,
        [
            (
                "same_database_name",
                'error: line 2: "b.prc" holds the database "Tellwick Viewer", as line 1\'s "a.prc" does: '
                "the handheld knows a database by its name, so installing the second replaces the first",
            )
        ],
    ),
    (
        "the control bytes at the edges of those that text holds",
        b"text.pdb\r\nnul.pdb\r\nbs.pdb\r\nso.pdb\r\nus.pdb\r\n",
        {
            "text.pdb": b"Install\tthe guide.\r\n",
            "nul.pdb": b"Install\x00",
            "bs.pdb": b"Install\x08",
            "so.pdb": b"Install\x0e",
            "us.pdb": b"Install\x1f",
        },
        1252,
        1,
        [
            (
                "no_palm_database",
                f'error: line 1: "text.pdb" is no Palm database: it seems to be text, {REJECTED}',
            )
        ]
        + [
            (
                "too_short",
                f'error: line {line}: "{file}" is 8 bytes long, too short for the 78-byte header of a '
                f"Palm database",
            )
            for line, file in enumerate(("nul.pdb", "bs.pdb", "so.pdb", "us.pdb"), start=2)
        ],
    ),
]


class Payloads(unittest.TestCase):
    def check(self, payload, code_page=1252):
        """The findings of the payload's check, less the warning that nearly
        every check gives, and the summary when it found no error."""
        findings = Findings()
        with as_reader():
            checked = check_payload(LIST_TOOL, payload, code_page, findings)
        limit_warning = LIST_PATH_LIMIT.format(list=LIST_TOOL.facts.list_name)
        reports = [
            (finding.rule, text(finding)) for finding in findings if text(finding) != limit_warning
        ]
        if findings.errors:
            return reports, []
        return reports, summary_lines([summary(handheld) for handheld in checked.handheld_files])

    def check_rows(self, rows):
        for title, list_bytes, files, code_page, errors, expected in rows:
            with self.subTest(title), tempfile.TemporaryDirectory() as folder:
                if DEVICE in files.values() or list_bytes == DEVICE:
                    if os.geteuid() != 0:
                        self.skipTest("only root makes a device")
                list_name = LIST_TOOL.facts.list_name
                payload = make_payload(folder, list_name, list_bytes, files)
                reports, summary_told = self.check(payload, code_page)
                self.assertEqual(
                    reports,
                    [
                        (
                            rule,
                            line.format(
                                payload=payload, list=list_name, refusal=refusal(LIST_TOOL.facts)
                            ),
                        )
                        for rule, line in expected
                    ],
                )
                self.assertEqual(bool(errors), summary_told == [], summary_told)

    def test_each_payload_gets_its_reports(self):
        self.check_rows(PAYLOADS)

    def test_each_handheld_file_is_read_as_the_handheld_takes_it(self):
        self.check_rows(DATABASES)

    def test_the_summary_tells_what_each_file_puts_on_the_handheld(self):
        with tempfile.TemporaryDirectory() as folder:
            payload = make_payload(
                folder,
                LIST_TOOL.facts.list_name,
                b"Viewer.prc\r\nclip.pqa\r\nGuide.pdb\r\n",
                {"Viewer.prc": VIEWER, "clip.pqa": CLIPPING, "Guide.pdb": DATA},
            )
            reports, summary_told = self.check(payload)
        self.assertEqual(reports, [])
        self.assertEqual(
            summary_told,
            [
                'line 1: "Viewer.prc": "Tellwick Viewer", application, type "appl", creator "QTdm", '
                "2 resources, 115 bytes",
                'line 2: "clip.pqa": "Tellwick Clip", web clipping application, type "pqa ", creator '
                '"QTdm", 1 resource, 96 bytes',
                'line 3: "Guide.pdb": "Tellwick Test", record database, type "DATA", creator "QTdm", '
                "1 record, 96 bytes",
                "the handheld needs about 307 bytes for the 3 databases",
            ],
        )


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_checks.py LIST_TOOL [unittest options]")
    LIST_TOOL = ListTool(sys.argv.pop(1))
    unittest.main()
