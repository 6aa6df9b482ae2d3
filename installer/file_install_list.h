// What the File Install List stage shows of itself: the list's name and how
// long a full path may be. The packager's list tool prints them, so that the
// vendor's checks speak of the program's own.
#ifndef TELLWICK_FILE_INSTALL_LIST_H
#define TELLWICK_FILE_INSTALL_LIST_H

#include <cstddef>

const char InstallListName[] = "TellwickPalm Files.txt";
// Every full path the stage opens or hands on, its terminating zero included.
const size_t InstallPathSize = 256;

#endif
