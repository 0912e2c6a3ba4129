// Writes the stored-state columns of the parameter table (id, default, minimum,
// maximum, step), one row a line, for the phrase content tool, which composes
// its presets in Python and reads every range and step from this file.

#include "Parameters/ParameterTable.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <string>

namespace
{
    /** The shortest text that reads back as the same float. */
    std::string shortest (float value)
    {
        char text[32];
        const auto end = std::to_chars (text, text + sizeof (text), value).ptr;
        return { text, end };
    }
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: print_stored_parameter_table <output file>\n";
        return 2;
    }

    std::ofstream out { argv[1] };

    for (const auto& p : vornith::parameters::table)
        out << "{ \"" << p.id << "\", " << shortest (p.defaultValue) << "f, " << shortest (p.minimum()) << "f, "
            << shortest (p.maximum()) << "f, " << shortest (p.step) << "f },\n";

    return out ? 0 : 1;
}
