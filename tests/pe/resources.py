"""What the checks on the program and the packages read of a Windows program
file beyond what the packager reads (tellwick_packager.pe_resources): its
resources by type, name and language, and the languages that its version
information's translation names."""

RT_ICON = 3
RT_DIALOG = 5
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24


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


def translations(executable):
    """The (language, code page) pairs that the first version information's
    translation names, where Explorer looks its strings up."""
    pairs = []
    for file_info in executable.FileInfo[0]:
        for var in getattr(file_info, "Var", []):
            words = [int(word, 16) for word in var.entry.get(b"Translation", "").split()]
            pairs += zip(words[::2], words[1::2])
    return pairs
