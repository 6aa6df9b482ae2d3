#!/usr/bin/python3
"""Writes the demo's two handheld files: small Palm record databases of our
own, each holding memo-style text records that say what they are.

Usage: PYTHONPATH=packaging demo/make_demo_files.py OUTPUT_DIRECTORY

The files it writes are kept in demo/payload beside their File Install List,
so that the demo payload is complete in a fresh clone; run it into that
folder again after changing what they hold. The packager's tests check that
they are what it writes.
"""
import pathlib
import sys

from tellwick_packager import palm_database

DEMO_FILES = [
    ("TellwickDemo1.pdb", b"Tellwick Demo 1"),
    ("TellwickDemo2.pdb", b"Tellwick Demo 2"),
]


def memo(text):
    return text.encode("ascii") + b"\0"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip())
    output = pathlib.Path(sys.argv[1])
    output.mkdir(parents=True, exist_ok=True)
    for number, (file_name, database_name) in enumerate(DEMO_FILES, start=1):
        records = [
            memo(f"Quillmere Tellwick demo file {number}"),
            memo("Installed by the TellwickPalm Install demo. It holds no program and no data."),
        ]
        (output / file_name).write_bytes(palm_database.write(database_name, records))


if __name__ == "__main__":
    main()
