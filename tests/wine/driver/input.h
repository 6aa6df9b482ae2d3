// What the driver does to the installer's windows, as a person would: it
// presses keys, clicks and turns the mouse wheel.
#pragma once

#include <windows.h>

class Installer;
class Shots;

void Press(WORD key);

// Clicks the middle of the control.
void Click(HWND control);

void BringToFront(const Installer &installer, HWND window);

// Opens the dialog's list with a click and clicks the entry, as a person
// picks a name, and writes down the selection that follows.
void Pick(const Installer &installer, const Shots &shots, HWND dialog, long entry);
