// Where Palm Desktop keeps its directory: the "Path" value of each key, read
// in this order, the first under HKEY_CURRENT_USER, the second (the shell's
// App Paths entry for Palm.exe) under HKEY_LOCAL_MACHINE. The tests set the
// same keys.
#ifndef TELLWICK_PALM_DESKTOP_KEYS_H
#define TELLWICK_PALM_DESKTOP_KEYS_H

const char PalmDesktopCoreKey[] = "Software\\U.S. Robotics\\Pilot Desktop\\Core";
const char PalmAppPathKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Palm.exe";

#endif
