"""A Windows program file's resources, by type, name and language, and its
version information: what the packager copies into the setup and what the
checks on the program and the packages read."""
from collections import namedtuple

import pefile

RT_ICON = 3
RT_DIALOG = 5
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24

# The first version information in the file: the fixed file and product
# versions as "major.minor.build.revision", the (language, code page) of
# each string table, the strings of all of them, and the (language, code
# page) pairs that its translation names, where Explorer looks the strings up.
VersionInformation = namedtuple(
    "VersionInformation", "file_version product_version string_tables strings translations"
)


def read(path):
    """The file with its headers and resources read, and nothing else."""
    executable = pefile.PE(path, fast_load=True)
    executable.parse_data_directories([pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    return executable


def resources(executable, resource_type):
    """Returns {name or id: {language: bytes}} for one resource type."""
    found = {}
    for type_entry in executable.DIRECTORY_ENTRY_RESOURCE.entries:
        if type_entry.id != resource_type:
            continue
        for name_entry in type_entry.directory.entries:
            name = str(name_entry.name) if name_entry.name is not None else name_entry.id
            found[name] = {
                language.id: executable.get_data(
                    language.data.struct.OffsetToData, language.data.struct.Size
                )
                for language in name_entry.directory.entries
            }
    return found


def version_information(executable):
    """The file's first version information, as VersionInformation."""
    fixed = executable.VS_FIXEDFILEINFO[0]
    string_tables = []
    strings = {}
    translations = []
    for file_info in executable.FileInfo[0]:
        for table in getattr(file_info, "StringTable", []):
            language_and_code_page = int(table.LangID, 16)
            string_tables.append((language_and_code_page >> 16, language_and_code_page & 0xFFFF))
            strings.update({key.decode(): value.decode() for key, value in table.entries.items()})
        for var in getattr(file_info, "Var", []):
            words = [int(word, 16) for word in var.entry.get(b"Translation", "").split()]
            translations += zip(words[::2], words[1::2])
    return VersionInformation(
        dotted_version(fixed.FileVersionMS, fixed.FileVersionLS),
        dotted_version(fixed.ProductVersionMS, fixed.ProductVersionLS),
        string_tables,
        strings,
        translations,
    )


def dotted_version(most, least):
    """The four 16-bit numbers in the two halves of a fixed version."""
    return f"{most >> 16}.{most & 0xFFFF}.{least >> 16}.{least & 0xFFFF}"
