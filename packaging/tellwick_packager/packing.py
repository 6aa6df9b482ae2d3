"""The packages a payload without errors goes out in: a ZIP for people who
extract it, and a single-file NSIS setup that runs the program from a folder
of its own under the user's temporary folder; the program and the setup
signed where asked, each signature checked. Either both are written or
neither is."""
import os
import shutil
import string
import zipfile

from tellwick_packager.findings import Failure, shown
from tellwick_packager.package_names import (
    PROGRAM_NAME,
    READ_ME_NAME,
    SETUP_NAME,
    TOP_FOLDER,
    ZIP_NAME,
)
from tellwick_packager.rules import Rule
from tellwick_packager.tools import PACKAGING, run

# A ZIP entry's time is the files' own unless fixed: the earliest a ZIP holds.
ZIP_TIME = (1980, 1, 1, 0, 0, 0)


def remove_packages(output):
    for name in (ZIP_NAME, SETUP_NAME):
        if os.path.lexists(os.path.join(output, name)):
            os.remove(os.path.join(output, name))


def remove_earlier(output):
    """A package from an earlier run must not pass for one of this payload."""
    try:
        remove_packages(output)
        shutil.rmtree(os.path.join(output, "work"), ignore_errors=True)
        os.makedirs(output, exist_ok=True)
    except OSError as error:
        raise write_failure(error, output) from None


def write_failure(error, folder):
    """The run's error for a file that could not be written into the folder:
    the file the system names, the second of two being the one written, or
    else the folder, as a full disk fails a write with no name."""
    path = error.filename2 or error.filename or folder
    return Failure(
        Rule.writing, f"writing the packages failed: {shown(path)}: {error.strerror or error}"
    )


def nsis_text(text):
    """The text as it stands inside an NSIS string in double quotes."""
    return text.replace("$", "$$").replace('"', '$\\"')


def write_zip(path, members):
    """Fixed times, order and attributes: the same members give the same bytes.
    Non-ASCII names are stored as UTF-8 with the ZIP's UTF-8 flag."""
    with zipfile.ZipFile(path, "w") as archive:
        for name, source in members:
            info = zipfile.ZipInfo(f"{TOP_FOLDER}/{name}", date_time=ZIP_TIME)
            info.create_system = 3  # Unix: read and written by its owner, read by all
            info.external_attr = 0o100644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(source, "rb") as file:
                archive.writestr(info, file.read(), compresslevel=9)


def write_setup(work, path, members, version):
    """Compiles the NSIS setup, with the program's version information."""
    strings = {
        **version.strings,
        "InternalName": os.path.splitext(SETUP_NAME)[0],
        "OriginalFilename": SETUP_NAME,
    }
    language = version.string_tables[-1][0]
    with open(os.path.join(work, "version.nsh"), "w", encoding="utf-8") as nsis:
        nsis.write(
            f'Name "{nsis_text(strings["ProductName"])}"\n'
            f"VIProductVersion {version.product_version}\n"
            f"VIFileVersion {version.file_version}\n"
        )
        for key, value in sorted(strings.items()):
            nsis.write(
                f'VIAddVersionKey /LANG={language} "{nsis_text(key)}" "{nsis_text(value)}"\n'
            )
    # Sources under plain names, so that no name of a payload file has to
    # pass through makensis as a path of this machine.
    sources = os.path.join(work, "setup")
    os.mkdir(sources)
    with open(os.path.join(work, "files.nsh"), "w", encoding="utf-8") as files:
        folder = None
        for number, (name, source) in enumerate(members):
            *components, file_name = name.split("/")
            if components != folder:
                folder = components
                below = "".join("\\" + nsis_text(component) for component in components)
                files.write(f'SetOutPath "$0{below}"\n')
            copy = os.path.join(sources, str(number))
            shutil.copyfile(source, copy)
            files.write(f'File "/oname={nsis_text(file_name)}" "{nsis_text(copy)}"\n')
    run(
        [
            "makensis",
            "-V1",
            "-INPUTCHARSET",
            "UTF8",
            f"-DOUTFILE={path}",
            f"-DPROGRAM={PROGRAM_NAME}",
            f"-DVERSION_INFORMATION={os.path.join(work, 'version.nsh')}",
            f"-DFILES={os.path.join(work, 'files.nsh')}",
            os.path.join(PACKAGING, "setup.nsi"),
        ],
        Rule.setup,
        "makensis",
    )


def write_read_me(path, product, limit):
    with open(os.path.join(PACKAGING, "read_me.txt"), encoding="ascii") as template:
        text = string.Template(template.read()).substitute(
            product=product, top_folder=TOP_FOLDER, program=PROGRAM_NAME, longest_folder=limit
        )
    with open(path, "wb") as read_me:
        read_me.write(text.replace("\n", "\r\n").encode("ascii"))


def pack(signer, output, program, payload, list_name, handheld_files, limit):
    """Writes both packages into a work folder in `output`, then moves them
    out together, the program and the setup signed by the signer unless it
    is None. Returns the path, size and Signature (or None) of each."""
    # Only packing reads a program file, with python3-pefile, which checking
    # does without.
    from tellwick_packager import pe_resources

    work = os.path.join(output, "work")
    try:
        os.makedirs(work)
    except OSError as error:
        raise write_failure(error, output) from None
    try:
        copy = os.path.join(work, PROGRAM_NAME)
        if signer:
            program_signature = signer.sign(program, copy)
        else:
            shutil.copyfile(program, copy)
            program_signature = None
        members = [(PROGRAM_NAME, copy), (list_name, os.path.join(payload, list_name))]
        members += [(path, os.path.join(payload, path)) for _, path, _ in handheld_files]
        version = pe_resources.version_information(pe_resources.read(copy))
        read_me = os.path.join(work, READ_ME_NAME)
        write_read_me(read_me, version.strings["ProductName"], limit)
        write_zip(
            os.path.join(work, ZIP_NAME), members[:2] + [(READ_ME_NAME, read_me)] + members[2:]
        )
        setup = os.path.join(work, "setup.exe")
        write_setup(work, setup, members, version)
        if signer:
            setup_signature = signer.sign(setup, os.path.join(work, SETUP_NAME))
        else:
            os.rename(setup, os.path.join(work, SETUP_NAME))
            setup_signature = None
        packages = []
        # The ZIP is as signed as the program it holds.
        for name, signature in ((ZIP_NAME, program_signature), (SETUP_NAME, setup_signature)):
            path = os.path.join(output, name)
            os.rename(os.path.join(work, name), path)
            packages.append((path, os.path.getsize(path), signature))
        return packages
    except OSError as error:
        remove_packages(output)  # the ZIP, where the setup failed to follow it out
        raise write_failure(error, work) from None
    finally:
        shutil.rmtree(work)
