#!/usr/bin/python3
"""Checks the built Windows program file from its own bytes.

Usage: check_executable.py TellwickPalmInstall.exe

The program is a single download that must start by a double-click on any
Windows from XP to 11 without administrator rights, so the file itself is
checked: its header, what it imports, and every resource the program and the
shell rely on.
"""
import os
import re
import struct
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ElementTree

import pefile

from tellwick_packager.pe_resources import version_information
from tests.pe.resources import (
    RT_DIALOG,
    RT_GROUP_ICON,
    RT_ICON,
    RT_MANIFEST,
    RT_VERSION,
    resources,
    translations,
)

IMAGE_FILE_MACHINE_I386 = 0x014C
PE32_MAGIC = 0x010B
IMAGE_SUBSYSTEM_WINDOWS_GUI = 2

IMAGE_FILE_RELOCS_STRIPPED = 0x0001
IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE = 0x0040
IMAGE_DLLCHARACTERISTICS_NX_COMPAT = 0x0100
IMAGE_DLLCHARACTERISTICS_NO_SEH = 0x0400
IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE = 0x8000
IMAGE_SCN_MEM_SHARED = 0x10000000
IMAGE_SCN_MEM_EXECUTE = 0x20000000
IMAGE_SCN_MEM_WRITE = 0x80000000
IMAGE_DIRECTORY_ENTRY_SECURITY = 4
IMAGE_DIRECTORY_ENTRY_BASERELOC = 5
WIN_CERT_TYPE_PKCS_SIGNED_DATA = 0x0002

# The object identifier 2.16.840.1.101.3.4.2.1 as DER holds it.
SHA256 = bytes.fromhex("608648016503040201")

# Imports through which a program asks Windows for random numbers: each loads
# a provider DLL by name (rsaenh.dll, cryptbase.dll, bcrypt's providers).
RANDOM_NUMBER_SOURCES = (
    "CryptAcquireContext",
    "CryptGenRandom",
    "SystemFunction036",
    "BCryptGenRandom",
)

# The cross binutils' disassembler, for the checks on the program's code.
OBJDUMP = "i686-w64-mingw32-objdump"

# LANG_ENGLISH with SUBLANG_ENGLISH_AUS.
ENGLISH_AUSTRALIA = 0x0C09

WS_POPUP = 0x80000000
WS_CHILD = 0x40000000
WS_VISIBLE = 0x10000000
WS_CAPTION = 0x00C00000
WS_VSCROLL = 0x00200000
WS_SYSMENU = 0x00080000
WS_GROUP = 0x00020000
WS_TABSTOP = 0x00010000
DS_SETFONT = 0x40
DS_MODALFRAME = 0x80
DS_CENTER = 0x800
BS_PUSHBUTTON = 0x0
BS_DEFPUSHBUTTON = 0x1
CBS_DROPDOWNLIST = 0x3
CBS_SORT = 0x100
SS_LEFT = 0x0
SS_ICON = 0x3

# The predefined window classes, as a template names them by ordinal.
BUTTON = 0x0080
STATIC = 0x0082
COMBOBOX = 0x0085

IDOK = 1
IDCANCEL = 2
USER_NAME_LIST = 1002
# IDC_STATIC (-1) as the template's unsigned 16-bit control id.
IDC_STATIC = 0xFFFF
IDD_USER_SELECTION = 101
IDI_HANDHELD = 103

DIALOG_STYLE = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT

# class, id, text, x, y, width, height, style; in template order.
CONTROLS = [
    (BUTTON, IDOK, "OK", 38, 57, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON),
    (
        BUTTON,
        IDCANCEL,
        "Cancel",
        104,
        57,
        50,
        14,
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
    ),
    (
        COMBOBOX,
        USER_NAME_LIST,
        "",
        56,
        35,
        129,
        44,
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT,
    ),
    (
        STATIC,
        IDC_STATIC,
        "Select a user and click OK",
        30,
        10,
        92,
        11,
        WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT,
    ),
    (STATIC, IDC_STATIC, "&Username:", 10, 36, 35, 8, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT),
    (STATIC, IDC_STATIC, IDI_HANDHELD, 7, 7, 20, 20, WS_CHILD | WS_VISIBLE | SS_ICON),
]

# Icon resource id, width and height in pixels, size in bytes.
ICON_IMAGES = [(1, 32, 744), (2, 16, 296)]

# The standard 16-colour palette as an icon stores it: blue, green, red, 0.
STANDARD_PALETTE = bytes(
    component
    for red, green, blue in [
        (0x00, 0x00, 0x00),
        (0x80, 0x00, 0x00),
        (0x00, 0x80, 0x00),
        (0x80, 0x80, 0x00),
        (0x00, 0x00, 0x80),
        (0x80, 0x00, 0x80),
        (0x00, 0x80, 0x80),
        (0xC0, 0xC0, 0xC0),
        (0x80, 0x80, 0x80),
        (0xFF, 0x00, 0x00),
        (0x00, 0xFF, 0x00),
        (0xFF, 0xFF, 0x00),
        (0x00, 0x00, 0xFF),
        (0xFF, 0x00, 0xFF),
        (0x00, 0xFF, 0xFF),
        (0xFF, 0xFF, 0xFF),
    ]
    for component in (blue, green, red, 0)
)

# Black, light grey, dark grey and white in that palette.
GREYS = {0, 7, 8, 15}

# comctl32 comes through the manifest from the system's side-by-side store,
# never from a folder the program shares with other files.
ALLOWED_DLLS = {"kernel32.dll", "user32.dll", "advapi32.dll", "msvcrt.dll", "comctl32.dll"}

ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
WINDOWS_SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
WINDOWS_SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
COMPATIBILITY_V1 = "{urn:schemas-microsoft-com:compatibility.v1}"

# Windows Vista, 7, 8, 8.1, and 10 and 11.
SUPPORTED_OS_IDS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
}

PRODUCT_NAME = "Quillmere Tellwick for Palm"

program_path = None
program = None


def setUpModule():
    global program
    program = pefile.PE(program_path)


def only_resource(resource_type, name):
    """Returns the bytes of the one language of a resource that must have exactly one."""
    languages = resources(program, resource_type)[name]
    if list(languages) != [ENGLISH_AUSTRALIA]:
        raise AssertionError(
            f"resource {resource_type}/{name} has the languages "
            f"{[hex(language) for language in languages]}"
        )
    return languages[ENGLISH_AUSTRALIA]


class Reader:
    """Reads little-endian values from bytes; reading past the end raises struct.error."""

    def __init__(self, data):
        self.data = data
        self.offset = 0

    def unpack(self, layout):
        values = struct.unpack_from("<" + layout, self.data, self.offset)
        self.offset += struct.calcsize("<" + layout)
        return values

    def word(self):
        return self.unpack("H")[0]

    def text(self):
        """A zero-terminated UTF-16 text."""
        units = []
        while (unit := self.word()) != 0:
            units.append(unit)
        return struct.pack(f"<{len(units)}H", *units).decode("utf-16-le")

    def text_or_ordinal(self):
        """An ordinal after 0xFFFF, "" for a lone 0, or else a text."""
        first = self.word()
        if first == 0xFFFF:
            return self.word()
        self.offset -= 2
        return self.text()

    def align(self):
        self.offset += -self.offset % 4


def decode_dialog(data):
    """Decodes a standard dialog template (DLGTEMPLATE and its DLGITEMTEMPLATEs)."""
    reader = Reader(data)
    style, extended_style, count, x, y, width, height = reader.unpack("IIHhhhh")
    dialog = {
        "style": style,
        "extended style": extended_style,
        "position and size": (x, y, width, height),
        "menu": reader.text_or_ordinal(),
        "class": reader.text_or_ordinal(),
        "caption": reader.text(),
    }
    if style & DS_SETFONT:
        dialog["font"] = (reader.word(), reader.text())
    controls = []
    for _ in range(count):
        reader.align()
        style, extended_style, x, y, width, height, control_id = reader.unpack("IIhhhhH")
        window_class = reader.text_or_ordinal()
        text = reader.text_or_ordinal()
        creation_data = reader.unpack(f"{reader.word()}s")[0]
        controls.append(
            {
                "control": (window_class, control_id, text, x, y, width, height, style),
                "extended style": extended_style,
                "creation data": creation_data,
            }
        )
    dialog["controls"] = controls
    dialog["bytes left"] = data[reader.offset :]
    return dialog


class Header(unittest.TestCase):
    def test_is_pe32_for_x86(self):
        self.assertEqual(program.FILE_HEADER.Machine, IMAGE_FILE_MACHINE_I386)
        self.assertEqual(program.OPTIONAL_HEADER.Magic, PE32_MAGIC)

    def test_is_a_windows_gui_program(self):
        self.assertEqual(program.OPTIONAL_HEADER.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI)

    def test_windows_xp_accepts_the_required_versions(self):
        # Windows XP (5.1) refuses to start a program that asks for a later version.
        header = program.OPTIONAL_HEADER
        self.assertLessEqual((header.MajorSubsystemVersion, header.MinorSubsystemVersion), (5, 1))
        self.assertLessEqual(
            (header.MajorOperatingSystemVersion, header.MinorOperatingSystemVersion), (5, 1)
        )

    def test_holds_no_link_time(self):
        self.assertEqual(program.FILE_HEADER.TimeDateStamp, 0)

    def test_is_stripped_and_small(self):
        self.assertEqual(program.FILE_HEADER.PointerToSymbolTable, 0)
        self.assertEqual(program.FILE_HEADER.NumberOfSymbols, 0)
        self.assertLess(os.path.getsize(program_path), 64 * 1024)


class Imports(unittest.TestCase):
    def test_only_windows_system_dlls(self):
        imported = {
            entry.dll.decode("ascii").lower()
            for entry in getattr(program, "DIRECTORY_ENTRY_IMPORT", [])
        }
        delay_loaded = {
            entry.dll.decode("ascii").lower()
            for entry in getattr(program, "DIRECTORY_ENTRY_DELAY_IMPORT", [])
        }
        self.assertLessEqual(imported, ALLOWED_DLLS)
        self.assertEqual(delay_loaded, set())


def disassembly():
    """The program's code as objdump reads it: (address, instruction) pairs."""
    listing = subprocess.run(
        [OBJDUMP, "-d", "--no-show-raw-insn", program_path],
        check=True,
        capture_output=True,
        text=True,
    ).stdout
    return [
        (int(address, 16), instruction.strip())
        for address, instruction in re.findall(r"^ *([0-9a-f]+):\t(.*)$", listing, re.M)
    ]


def der(data):
    """The contents of each DER value laid end to end in data, in order."""
    values = []
    while len(data) >= 2:
        length, data = data[1], data[2:]
        if length & 0x80:
            size = length & 0x7F
            length, data = int.from_bytes(data[:size], "big"), data[size:]
        values.append(data[:length])
        data = data[length:]
    return values


class Hardening(unittest.TestCase):
    """What reviewers of a Windows binary ask of it, each row with the rule of
    Microsoft's BinSkim that it mirrors, where there is one."""

    @classmethod
    def setUpClass(cls):
        cls.code = disassembly()

    def test_rules(self):
        for rule, asks, problems in [
            ("BA2009", "relocatable anywhere, for ASLR", self.relocations_kept),
            (
                "BA2011",
                "stack protection, its guard seeded at the entry point",
                self.stack_protected,
            ),
            (
                "BA2016",
                "NX compatible, for DEP",
                lambda: self.missing_flag(IMAGE_DLLCHARACTERISTICS_NX_COMPAT),
            ),
            (
                "BA2018",
                "SafeSEH, or no structured exception handler at all",
                self.no_exception_handlers,
            ),
            (
                "BA2019",
                "no section both shared and writable",
                lambda: self.sections_with(IMAGE_SCN_MEM_SHARED | IMAGE_SCN_MEM_WRITE),
            ),
            (
                "BA2021",
                "no section both writable and executable",
                lambda: self.sections_with(IMAGE_SCN_MEM_WRITE | IMAGE_SCN_MEM_EXECUTE),
            ),
            ("BA2022", "signed with SHA-256, where signed", self.signed_with_sha256),
            (
                "",
                "Terminal Server aware, so that Remote Desktop applies no shims",
                lambda: self.missing_flag(IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE),
            ),
            ("", "no random-number source imported", self.random_number_imports),
        ]:
            with self.subTest(rule=rule or asks):
                self.assertEqual(problems(), [], asks)

    def missing_flag(self, flag):
        if program.OPTIONAL_HEADER.DllCharacteristics & flag:
            return []
        return [f"DllCharacteristics lacks {flag:#06x}"]

    def sections_with(self, characteristics):
        return [
            section.Name.rstrip(b"\0").decode()
            for section in program.sections
            if section.Characteristics & characteristics == characteristics
        ]

    def relocations_kept(self):
        relocations = program.OPTIONAL_HEADER.DATA_DIRECTORY[IMAGE_DIRECTORY_ENTRY_BASERELOC]
        stripped = (
            program.FILE_HEADER.Characteristics & IMAGE_FILE_RELOCS_STRIPPED
            or relocations.Size == 0
        )
        return self.missing_flag(IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE) + (
            ["its relocations are stripped"] if stripped else []
        )

    def stack_protected(self):
        # The entry point stores the seed at one address, and functions copy
        # that value into their frames and compare their copies with it.
        entry = program.OPTIONAL_HEADER.ImageBase + program.OPTIONAL_HEADER.AddressOfEntryPoint
        addresses = [address for address, _ in self.code]
        if entry not in addresses:
            return [f"no code at the entry point {entry:#x}"]
        stores = []
        for _, instruction in self.code[addresses.index(entry) :]:
            stores += re.findall(r"^mov\s+%e\w\w,(0x[0-9a-f]+)$", instruction)
            if re.match(r"(ret|jmp)\b", instruction):
                break
        if len(stores) != 1:
            return [f"the entry point stores to {len(stores)} fixed addresses, not to one guard"]
        guard = stores[0]
        copies = [
            instruction
            for _, instruction in self.code
            if re.fullmatch(rf"mov\s+{guard},%e\w\w", instruction)
        ]
        checks = [
            instruction
            for _, instruction in self.code
            if re.fullmatch(rf"(sub|cmp|xor)\s+{guard},%e\w\w", instruction)
        ]
        return [] if copies and checks else [f"no function copies and checks the guard at {guard}"]

    def no_exception_handlers(self):
        # Without a SafeSEH table the image must declare that it holds no
        # handler. A handler is registered by linking a record into the list
        # that fs:0 heads; the only use of fs allowed is mingw's start-up
        # reading the thread's own address at fs:0x18.
        return self.missing_flag(IMAGE_DLLCHARACTERISTICS_NO_SEH) + [
            f"{address:#x}: {instruction}"
            for address, instruction in self.code
            if "%fs:" in instruction and not re.fullmatch(r"mov\s+%fs:0x18,%e\w\w", instruction)
        ]

    def signed_with_sha256(self):
        table = program.OPTIONAL_HEADER.DATA_DIRECTORY[IMAGE_DIRECTORY_ENTRY_SECURITY]
        if table.Size == 0:
            self.skipTest("the file is not signed")
        # The table's address is an offset in the file, not in the image.
        certificate = program.__data__[table.VirtualAddress : table.VirtualAddress + table.Size]
        length, _, certificate_type = struct.unpack_from("<IHH", certificate)
        if certificate_type != WIN_CERT_TYPE_PKCS_SIGNED_DATA:
            return [f"a certificate of type {certificate_type}, not PKCS#7 signed data"]
        # ContentInfo holds SignedData, whose content holds the file's digest
        # (SpcIndirectDataContent) and whose signer infos end it.
        content_info = der(der(certificate[8:length])[0])
        signed_data = der(der(content_info[1])[0])
        indirect_data = der(der(der(signed_data[2])[1])[0])
        file_algorithm, file_digest = der(indirect_data[1])
        algorithms = {"the file's digest": der(file_algorithm)[0]}
        for number, signer in enumerate(der(signed_data[-1]), 1):
            algorithms[f"signer {number}'s digest"] = der(der(signer)[2])[0]
        problems = [
            f"{name} is not SHA-256"
            for name, algorithm in algorithms.items()
            if algorithm != SHA256
        ]
        return problems + ([] if len(file_digest) == 32 else ["the file's digest is not 32 bytes"])

    def random_number_imports(self):
        return [
            entry.name.decode()
            for dll in getattr(program, "DIRECTORY_ENTRY_IMPORT", [])
            for entry in dll.imports
            if entry.name and entry.name.decode().startswith(RANDOM_NUMBER_SOURCES)
        ]


class ResourceTree(unittest.TestCase):
    def test_every_resource_is_english_australia(self):
        for resource_type in (RT_DIALOG, RT_GROUP_ICON, RT_ICON, RT_VERSION, RT_MANIFEST):
            for name, languages in resources(program, resource_type).items():
                with self.subTest(type=resource_type, name=name):
                    self.assertEqual(list(languages), [ENGLISH_AUSTRALIA])

    def test_dialog_101_is_a_standard_template(self):
        self.assertIn(IDD_USER_SELECTION, resources(program, RT_DIALOG))
        # An extended template (DLGTEMPLATEEX) opens with version 1, signature 0xFFFF.
        self.assertNotEqual(only_resource(RT_DIALOG, IDD_USER_SELECTION)[:4], b"\x01\x00\xff\xff")

    def test_icon_group_103_is_the_only_icon_group(self):
        # The shell shows the first icon group as the program's icon.
        self.assertEqual(list(resources(program, RT_GROUP_ICON)), [IDI_HANDHELD])

    def test_icons_are_only_the_group_images(self):
        self.assertEqual(sorted(resources(program, RT_ICON)), [image[0] for image in ICON_IMAGES])

    def test_one_manifest_as_resource_1(self):
        # The linker may add a default manifest of its own beside ours.
        manifests = resources(program, RT_MANIFEST)
        self.assertEqual(list(manifests), [1])
        self.assertEqual(len(manifests[1]), 1)

    def test_one_version_information(self):
        self.assertEqual(list(resources(program, RT_VERSION)), [1])


class DialogTemplate(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dialog = decode_dialog(only_resource(RT_DIALOG, IDD_USER_SELECTION))

    def test_dialog(self):
        self.assertEqual(hex(self.dialog["style"]), hex(DIALOG_STYLE))
        self.assertEqual(self.dialog["extended style"], 0)
        self.assertEqual(self.dialog["position and size"], (0, 0, 192, 78))
        self.assertEqual(self.dialog["menu"], "")
        self.assertEqual(self.dialog["class"], "")
        self.assertEqual(self.dialog["caption"], "Quillmere Tellwick for Palm Installation")
        self.assertEqual(self.dialog.get("font"), (8, "MS Sans Serif"))

    def test_controls(self):
        controls = self.dialog["controls"]
        self.assertEqual(len(controls), len(CONTROLS))
        for number, (control, expected) in enumerate(zip(controls, CONTROLS), 1):
            with self.subTest(control=number):
                self.assertEqual(control["control"][:7], expected[:7])
                self.assertEqual(hex(control["control"][7]), hex(expected[7]))
                self.assertEqual(control["extended style"], 0)
                self.assertEqual(control["creation data"], b"")

    def test_nothing_follows_the_last_control(self):
        self.assertEqual(self.dialog["bytes left"], b"")


class Icon(unittest.TestCase):
    def test_group_lists_both_images(self):
        reader = Reader(only_resource(RT_GROUP_ICON, IDI_HANDHELD))
        self.assertEqual(reader.unpack("HHH"), (0, 1, len(ICON_IMAGES)))
        for icon_id, size, byte_count in ICON_IMAGES:
            with self.subTest(icon=icon_id):
                # width, height, colours, reserved, planes, bits per pixel, bytes, id
                self.assertEqual(
                    reader.unpack("BBBBHHIH"), (size, size, 16, 0, 1, 4, byte_count, icon_id)
                )
        self.assertEqual(reader.offset, len(reader.data))

    def test_images_are_opaque_4_bit_greys(self):
        for icon_id, size, byte_count in ICON_IMAGES:
            with self.subTest(icon=icon_id):
                image = only_resource(RT_ICON, icon_id)
                self.assertEqual(len(image), byte_count)
                reader = Reader(image)
                # header size, width, height of colours and mask together, planes,
                # bits per pixel, compression (none)
                self.assertEqual(reader.unpack("IiiHHI"), (40, size, 2 * size, 1, 4, 0))
                palette = image[40 : 40 + len(STANDARD_PALETTE)]
                self.assertEqual(palette, STANDARD_PALETTE)
                colour_row = (size // 2 + 3) // 4 * 4
                mask_row = (size // 8 + 3) // 4 * 4
                colours_start = 40 + len(STANDARD_PALETTE)
                mask_start = colours_start + colour_row * size
                self.assertEqual(mask_start + mask_row * size, len(image))
                indices = set()
                for row in range(size):
                    start = colours_start + row * colour_row
                    for byte in image[start : start + size // 2]:
                        indices |= {byte >> 4, byte & 0x0F}
                self.assertLessEqual(indices, GREYS)
                self.assertEqual(image[mask_start:], bytes(mask_row * size))


class Manifest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.assembly = ElementTree.fromstring(only_resource(RT_MANIFEST, 1))

    def test_is_an_assembly(self):
        self.assertEqual(self.assembly.tag, ASM_V1 + "assembly")
        self.assertEqual(self.assembly.get("manifestVersion"), "1.0")

    def test_runs_as_invoker(self):
        # Without it Windows takes a program named "Install" for an installer and
        # elevates it, and HKEY_CURRENT_USER becomes an administrator's.
        levels = self.assembly.findall(
            f"{ASM_V3}trustInfo/{ASM_V3}security/{ASM_V3}requestedPrivileges/"
            f"{ASM_V3}requestedExecutionLevel"
        )
        self.assertEqual([level.get("level") for level in levels], ["asInvoker"])
        self.assertIn(levels[0].get("uiAccess"), (None, "false"))

    def test_asks_for_common_controls_6(self):
        identities = self.assembly.findall(
            f"{ASM_V1}dependency/{ASM_V1}dependentAssembly/{ASM_V1}assemblyIdentity"
        )
        self.assertEqual(
            [identity.attrib for identity in identities],
            [
                {
                    "type": "win32",
                    "name": "Microsoft.Windows.Common-Controls",
                    "version": "6.0.0.0",
                    "processorArchitecture": "x86",
                    "publicKeyToken": "6595b64144ccf1df",
                    "language": "*",
                }
            ],
        )

    def test_is_dpi_aware(self):
        # Per-monitor v2 where Windows scales dialogs itself, system awareness
        # on older systems; never the per-monitor awareness of Windows 8.1,
        # which would leave the dialog unscaled on another screen.
        settings = f"{ASM_V3}application/{ASM_V3}windowsSettings/"
        self.assertEqual(
            [
                element.text
                for element in self.assembly.findall(settings + WINDOWS_SETTINGS_2005 + "dpiAware")
            ],
            ["true"],
        )
        awareness = self.assembly.findall(settings + WINDOWS_SETTINGS_2016 + "dpiAwareness")
        self.assertEqual(
            [[value.strip().lower() for value in element.text.split(",")] for element in awareness],
            [["permonitorv2", "system"]],
        )

    def test_supports_windows_vista_to_11(self):
        ids = [
            supported.get("Id").lower()
            for supported in self.assembly.findall(
                f"{COMPATIBILITY_V1}compatibility/{COMPATIBILITY_V1}application/"
                f"{COMPATIBILITY_V1}supportedOS"
            )
        ]
        self.assertEqual(sorted(ids), sorted(SUPPORTED_OS_IDS))


class VersionInformation(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.version = version_information(program)

    def test_names_the_product(self):
        self.assertEqual(self.version.strings.get("ProductName"), PRODUCT_NAME)
        self.assertTrue(self.version.strings.get("FileDescription"))

    def test_version_texts_match_the_numbers(self):
        for text, numbers in (
            ("FileVersion", self.version.file_version),
            ("ProductVersion", self.version.product_version),
        ):
            with self.subTest(text):
                self.assertNotEqual(numbers, "0.0.0.0")
                self.assertEqual(self.version.strings.get(text), numbers)

    def test_translation_names_the_string_table(self):
        # Explorer looks up the strings under the language and code page the
        # translation names: English (Australia) in code page 1252.
        self.assertEqual(self.version.string_tables, [(ENGLISH_AUSTRALIA, 1252)])
        self.assertEqual(translations(program), [(ENGLISH_AUSTRALIA, 1252)])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: check_executable.py TellwickPalmInstall.exe [unittest options]")
    program_path = sys.argv.pop(1)
    unittest.main()
