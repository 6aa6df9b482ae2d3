// Every text the program shows, in its message boxes' captions and reports.
// They are the system's own and are kept as they stand, word for word: the
// slips "Unabled" and "occured" and the two spaces after some full stops
// included. Users, their support and the vendors' documents quote them, so a
// corrected text would be a changed one.
#ifndef TELLWICK_REPORTS_H
#define TELLWICK_REPORTS_H

// Captions: of failures that concern Palm Desktop, its library, the File
// Install List and the installs; of failures of the dialog's list; of the
// success report.
const char *const TellwickInstallationError = "Tellwick Installation Error";
const char *const ApplicationError = "Application Error";
const char *const InstallationSuccessful = "Installation Successful";

// The run's.
const char *const PalmDesktopNotFoundReport =
    "Could not find Palm Desktop installation directory. Please make sure you have correctly "
    "installed Palm Desktop.";
const char *const InstAideNotFoundReport =
    "Unabled to find instaide.dll.  Please ensure you have correctly installed the Palm "
    "Desktop.";
const char *const InstAideUnusableReport =
    "Unable to interface with this version of the Palm Desktop.  Please ensure that you have "
    "correctly installed the latest version of the Palm Desktop.";
const char *const DialogNotOpenedReport =
    "Could not open the user selection dialog. Please make sure you have closed all other "
    "programs.";
const char *const SuccessReport =
    "Installation to your handheld was a success. The next time you perform a HotSync "
    "operation, the files will be installed on your handheld.";

// The user selection dialog's.
const char *const UserCountMissingReport =
    "Unable to access user count. Please make sure Palm Desktop is properly installed.";
const char *const NoUsersReport = "There are no users to install the Quillmere Tellwick to.";
const char *const UserNamesMissingReport =
    "Unable to access user names. Please make sure Palm Desktop is properly installed.";
const char *const UserNameNotReadReport =
    "An error occured while trying to access user names. Please make sure Palm Desktop is "
    "properly installed.";
const char *const UserNotAddedReport =
    "Could not add user to list. Please make sure you have closed all other programs.";
const char *const DefaultSelectionNotSetReport =
    "Could not set default selection. Please make sure you have closed all other programs.";
const char *const SelectionIndexNotReadReport =
    "Could not get current selection index. Please make sure you have closed all other "
    "programs.";
const char *const SelectionTextNotReadReport =
    "Could not get current selection text. Please make sure you have closed all other programs.";

// The File Install List stage's; %s stands for the refused file's name. The
// refusals are arrays, as the size of the longer decides the room of the
// report made from it.
const char *const InstallListNotOpenedReport = "Unable to open File Install List for reading.";
const char MayBeInstalledReport[] =
    "The file %s could not be installed.  It may already be installed.";
const char InstallErrorReport[] =
    "The file %s could not be installed.  There was an error while trying to install it.";

#endif
