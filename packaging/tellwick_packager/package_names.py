"""The names the packages give their own files, which the packer writes and
the checks keep the payload's names clear of. The list's own name is the
program's, which the list tool tells."""

PROGRAM_NAME = "TellwickPalmInstall.exe"
READ_ME_NAME = "Read Me.txt"
# The ZIP's one folder, which the program runs from once extracted.
TOP_FOLDER = "TellwickPalmInstall"
ZIP_NAME = "TellwickPalmInstall.zip"
SETUP_NAME = "TellwickPalmSetup.exe"
