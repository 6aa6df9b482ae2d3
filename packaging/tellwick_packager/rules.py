"""Every rule a finding names, with its severity and what it finds, written
once: the checks and the steps of a run cite these, --help lists them, and a
test holds the vendor's guide's table to them."""
import enum

from tellwick_packager.palm_database import PIECE_LIMIT

ERROR = "error"
WARNING = "warning"


@enum.unique
class Rule(enum.Enum):
    """Each rule under the name that a finding's `rule` gives: those of the
    checks in the order their findings come, then those of the steps of a
    run."""

    def __init__(self, severity, finding):
        self.severity = severity
        self.finding = finding

    # The File Install List, as the program reads it, and its payload.
    no_list = ERROR, "a payload without its File Install List"
    line_cut = ERROR, "a line so long that the program cuts it into several names"
    line_skipped = WARNING, "a line that begins with a zero byte"
    name_ended_early = WARNING, "a zero byte within a name"
    byte_not_in_code_page = ERROR, "a byte of no character in the code page"
    names_a_drive = ERROR, "a name with a drive"
    not_in_file_names = ERROR, "a character no Windows file name holds"
    leads_out = ERROR, 'a name that leads out with ".."'
    names_program_folder = ERROR, "an empty name"
    case_ambiguous = ERROR, "a name of two payload files that only case tells apart"
    names_no_file = ERROR, "a name of no payload file"
    leads_out_through_link = ERROR, "a name, or the list, that leads out through a symbolic link"
    unreadable = ERROR, "a named file, or the list, that cannot be read"
    names_a_folder = ERROR, "a name of a folder, or a folder in the list's place"
    not_a_file = ERROR, "a named file, or the list, that is a pipe, a device or a socket"
    own_name = ERROR, "the name of one of the packages' own files"
    same_file = ERROR, "a file named twice"
    same_file_name = ERROR, "two files of one name in different folders"
    list_ended_early = WARNING, "a 0x1A byte before the list's end"
    names_nothing = ERROR, "a list that names no file"
    left_out = WARNING, "a payload file the list leaves out"
    too_long_anywhere = ERROR, "a name too long for any folder"
    longest_folder = WARNING, "the longest folder the program may run from"
    # Every file the list names, as the handheld takes it.
    no_palm_database = ERROR, "a file that is no Palm database"
    too_short = ERROR, "a file too short for the header"
    name_unterminated = ERROR, "a database name without its terminating zero"
    name_empty = ERROR, "an empty database name"
    name_unshowable = ERROR, "a database name with a byte outside 0x20 to 0x7E"
    list_past_end = ERROR, "a record or resource list past the file's end"
    data_outside = ERROR, "a block's data past the file's end, or inside the header and list"
    offsets_backwards = ERROR, "list offsets that go backwards"
    piece_too_large = ERROR, f"a record, resource or info block of more than {PIECE_LIMIT:,} bytes"
    same_database_name = ERROR, "two files of one database name, ignoring case"
    extension_disagrees = WARNING, "an extension that is not the database kind's"
    no_backup = WARNING, "a database without the backup flag"
    # The steps of a run.
    usage = ERROR, "a wrong command line, told in the JSON document too"
    options = ERROR, "a wrong use of the signing options"
    packages = ERROR, "a missing Debian package that the run needs"
    build = ERROR, "a failed build of the list tool or the program"
    list_tool = ERROR, "a failure of the list tool, which reads the list as the program does"
    signing = ERROR, "a failed signing of the program or the setup"
    setup = ERROR, "a setup that makensis failed to make"
    writing = ERROR, "a package that could not be written, such as into a full disk"
    interrupted = ERROR, "a run ended by Ctrl-C"
    unexpected = ERROR, "a fault of the packager itself, to report to its developers"
