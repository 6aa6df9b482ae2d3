// What the conformance rows of every family of calls share: buffers with a
// guard past their end, texts that more than one family uses, and how a
// table's rows are run; and each family's rows, which conformance.cpp runs.
// A family's rows are in the file named as the stand-in's file of that
// family in tests/win32_stand_in/. Each row prepares its own state through
// machine.h: none depends on the rows before it.
#ifndef TELLWICK_CONFORMANCE_ROWS_H
#define TELLWICK_CONFORMANCE_ROWS_H

#include <cstddef>
#include <string>
#include <vector>

#include "installer/installer.h"
#include "tests/conformance/machine.h"
#include "tests/conformance/report.h"

// A buffer of `size` elements followed by a guard that no call may write
// into, its elements set beforehand to a value that no row expects.
template <typename Element>
class Guarded {
public:
    explicit Guarded(size_t size) : size(size), elements(size + Guard, Element(0x7F)) {}
    Element *data() { return elements.data(); }
    bool GuardIntact() const
    {
        for (size_t i = size; i < elements.size(); ++i)
            if (elements[i] != Element(0x7F))
                return false;
        return true;
    }

private:
    static const size_t Guard = 8;
    size_t size;
    std::vector<Element> elements;
};

template <typename Element>
void ExpectGuardIntact(Row &row, const Guarded<Element> &buffer)
{
    row.Expect(buffer.GuardIntact(), "written past the buffer");
}

// The ASCII text `ascii` as wide text.
inline std::wstring Wide(const std::string &ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

// Łódź, two of whose letters code page 1252 lacks, both with Latin
// look-alikes.
const wchar_t Lodz[] = L"\u0141\u00f3d\u017a";

// The program's buffer for Palm Desktop's directory.
const int PathCharacters = InstAidePathSize;

// Runs every row of a table.
template <typename Spec, size_t Count>
void RunEach(const Spec (&rows)[Count], void (*run)(const Spec &))
{
    for (const Spec &call : rows)
        run(call);
}

// Each family's rows. The code pages' take those of this run's code pages
// (RunsRowsFor); the others run where it takes rows that need none.
void RunCodePageRows();
void RunFileRows();
void RunRegistryRows();
void RunLoaderRows();
void RunDialogRows();

#endif
