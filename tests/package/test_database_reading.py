#!/usr/bin/python3
"""Feeds the packager's reading of handheld files whatever bytes Hypothesis
makes: random bytes, and Palm databases of ours with bytes changed, cut off
or appended. Every file ends in one of the reader's own findings or passes,
never in a traceback; and every database as written passes.

Usage: test_database_reading.py [unittest options]
"""
import os
import tempfile
import unittest

from hypothesis import given, settings, strategies

from tellwick_packager.findings import Findings, text
from tellwick_packager.handheld_files import check_handheld_files
from tellwick_packager.list_tool import Entry
from tellwick_packager.palm_database import RESOURCE_DATABASE, write
from tellwick_packager.summary import summary, summary_lines

# No example database in the source tree, and no deadline on a busy machine.
settings.register_profile("package", database=None, deadline=None, max_examples=300)
settings.load_profile("package")

FILE_NAME = "a.pdb"
ENTRY = Entry(line=1, cut=False, zero_at=None, name=FILE_NAME.encode())

names = strategies.lists(strategies.integers(0x20, 0x7E), min_size=1, max_size=31).map(bytes)
pieces = strategies.binary(max_size=40)
codes = strategies.binary(min_size=4, max_size=4)
record_databases = strategies.builds(
    lambda name, records, app_info, attributes: write(
        name, records, attributes=attributes, app_info=app_info
    ),
    names,
    strategies.lists(pieces, max_size=6),
    pieces,
    strategies.integers(0, 0xFFFF).map(lambda attributes: attributes & ~RESOURCE_DATABASE),
)
resource_databases = strategies.builds(
    lambda name, resources, database_type: write(
        name, resources=resources, database_type=database_type
    ),
    names,
    strategies.lists(
        strategies.tuples(codes, strategies.integers(0, 0xFFFF), pieces), min_size=1, max_size=6
    ),
    codes,
)
databases = strategies.one_of(record_databases, resource_databases)


@strategies.composite
def changed(draw):
    """A database with some of its bytes changed, its end cut off, or bytes appended."""
    data = bytearray(draw(databases))
    how = draw(strategies.sampled_from(["change", "cut", "append"]))
    if how == "change":
        for _ in range(draw(strategies.integers(1, 4))):
            data[draw(strategies.integers(0, len(data) - 1))] = draw(strategies.integers(0, 255))
    elif how == "cut":
        del data[draw(strategies.integers(0, len(data) - 1)) :]
    else:
        data += draw(strategies.binary(min_size=1, max_size=40))
    return bytes(data)


class Reading(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def read(self, data):
        """What scripts/package says of a payload that names this one file:
        its errors and warnings, and its summary when it has no error."""
        with open(os.path.join(self.folder.name, FILE_NAME), "wb") as file:
            file.write(data)
        findings = Findings()
        handheld_files = check_handheld_files(
            self.folder.name, [(ENTRY, FILE_NAME)], 1252, findings
        )
        lines = [text(finding) for finding in findings]
        if not findings.errors:
            lines += summary_lines([summary(handheld_file) for handheld_file in handheld_files])
        return findings.errors, lines

    def assert_finding_or_pass(self, data):
        errors, lines = self.read(data)
        if errors:
            self.assertEqual(len(lines), 1, lines)
            self.assertTrue(lines[0].startswith(f'error: line 1: "{FILE_NAME}" '), lines)
        else:
            self.assertTrue(lines[-1].startswith("the handheld needs about "), lines)

    @given(strategies.binary(max_size=400))
    def test_random_bytes(self, data):
        self.assert_finding_or_pass(data)

    @given(changed())
    def test_databases_with_bytes_changed_cut_off_or_appended(self, data):
        self.assert_finding_or_pass(data)

    @given(databases)
    def test_databases_as_written_pass(self, data):
        errors, lines = self.read(data)
        self.assertEqual(errors, 0, lines)


if __name__ == "__main__":
    unittest.main()
