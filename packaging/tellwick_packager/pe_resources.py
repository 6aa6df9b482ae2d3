"""A Windows program file's version information, which the packager copies
from the program into the setup, and which the checks on the packages read
too."""
from collections import namedtuple

import pefile

# The first version information in the file: the fixed file and product
# versions as "major.minor.build.revision", the (language, code page) of
# each string table, and the strings of all of them.
VersionInformation = namedtuple(
    "VersionInformation", "file_version product_version string_tables strings"
)


def read(path):
    """The file with its headers and resources read, and nothing else."""
    executable = pefile.PE(path, fast_load=True)
    executable.parse_data_directories([pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    return executable


def version_information(executable):
    """The file's first version information, as VersionInformation."""
    fixed = executable.VS_FIXEDFILEINFO[0]
    string_tables = []
    strings = {}
    for file_info in executable.FileInfo[0]:
        for table in getattr(file_info, "StringTable", []):
            language_and_code_page = int(table.LangID, 16)
            string_tables.append((language_and_code_page >> 16, language_and_code_page & 0xFFFF))
            strings.update({key.decode(): value.decode() for key, value in table.entries.items()})
    return VersionInformation(
        dotted_version(fixed.FileVersionMS, fixed.FileVersionLS),
        dotted_version(fixed.ProductVersionMS, fixed.ProductVersionLS),
        string_tables,
        strings,
    )


def dotted_version(most, least):
    """The four 16-bit numbers in the two halves of a fixed version."""
    return f"{most >> 16}.{most & 0xFFFF}.{least >> 16}.{least & 0xFFFF}"
