#!/usr/bin/python3
"""Writes the demo's two handheld files: small Palm record databases of our
own, each holding memo-style text records that say what they are.

Usage: make_demo_files.py OUTPUT_DIRECTORY

The files it writes are kept in demo/payload beside their File Install List,
so that the demo payload is complete in a fresh clone; run it into that
folder again after changing what they hold. The packaging tests write their
handheld files with palm_database too.
"""
import datetime
import pathlib
import struct
import sys

# Seconds from the Palm OS epoch, 1904-01-01, to a fixed date, so that every
# run writes the same bytes.
PALM_EPOCH = datetime.datetime(1904, 1, 1)
DATE = int((datetime.datetime(2024, 1, 1) - PALM_EPOCH).total_seconds())

RESOURCE_ATTRIBUTE = 0x0001  # a resource database, such as an application
BACKUP_ATTRIBUTE = 0x0008  # Palm Desktop keeps a copy at each HotSync operation
HEADER = struct.Struct(">32sHHIIIIII4s4sIIH")  # 78 bytes
RECORD_ENTRY = struct.Struct(">IB3s")  # data offset, attributes, unique ID
RESOURCE_ENTRY = struct.Struct(">4sHI")  # resource type, resource ID, data offset
RECORD_LIST_GAP = b"\0\0"  # customary two bytes between the record list and the data
DATABASE_TYPE = b"DATA"
CREATOR = b"QTdm"  # ours, so that no application on the handheld takes them for its own

DEMO_FILES = [
    ("TellwickDemo1.pdb", b"Tellwick Demo 1"),
    ("TellwickDemo2.pdb", b"Tellwick Demo 2"),
]


def palm_database(
    name,
    records=(),
    resources=(),
    attributes=BACKUP_ATTRIBUTE,
    database_type=DATABASE_TYPE,
    creator=CREATOR,
    app_info=b"",
):
    """A record database with `records` (bytes each) under the database `name`
    (bytes), or with `resources` ((type, ID, bytes) each) a resource database;
    with `app_info`, an application info block before them."""
    if resources:
        attributes |= RESOURCE_ATTRIBUTE
        entry_size, count = RESOURCE_ENTRY.size, len(resources)
    else:
        entry_size, count = RECORD_ENTRY.size, len(records)
    app_info_offset = HEADER.size + entry_size * count + len(RECORD_LIST_GAP)
    data_offset = app_info_offset + len(app_info)
    entries = b""
    for unique_id, record in enumerate(records, start=1):
        entries += RECORD_ENTRY.pack(data_offset, 0, unique_id.to_bytes(3, "big"))
        data_offset += len(record)
    for resource_type, resource_id, resource in resources:
        entries += RESOURCE_ENTRY.pack(resource_type, resource_id, data_offset)
        data_offset += len(resource)
    header = HEADER.pack(
        name,  # struct pads it with zeros to 32 bytes
        attributes,
        1,  # version
        DATE,  # created
        DATE,  # modified
        0,  # never backed up
        0,  # modification number
        app_info_offset if app_info else 0,
        0,  # no sort info block
        database_type,
        creator,
        len(records) + 1,  # next unique record ID
        0,  # no further record list
        count,
    )
    return (
        header
        + entries
        + RECORD_LIST_GAP
        + app_info
        + b"".join(records)
        + b"".join(resource for _, _, resource in resources)
    )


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
        (output / file_name).write_bytes(palm_database(database_name, records))


if __name__ == "__main__":
    main()
