#!/usr/bin/env python3
"""Writes the phrase engine's authored content as C++ data files.

    python3 Tools/PhraseContent/compose_content.py <engine/data folder> <stored parameter table>

The stored parameter table is the file print_stored_parameter_table writes: one row a
line, { "id", default, minimum, maximum, step }.

It composes the authored phrase tables (OriginalPhrases.cpp, CinematicPhrases.cpp) and
designs the artist presets (ArtistPresets.cpp) from fixed seeds: running it again writes the
same files. The catalogue seeds (BankCatalogue.cpp) are searched by the companion program
search_catalogue_seeds, which runs the phrase generator itself."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import authored  # noqa: E402
import presets  # noqa: E402


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    out_dir, table_path = sys.argv[1], sys.argv[2]
    first = authored.compose_first_set()
    authored.write_tables(os.path.join(out_dir, "OriginalPhrases.cpp"), "original", *first,
                          ("originalPhraseCount", "originalNoteCount", "originalControllerCount"))
    cinematic = authored.compose_cinematic()
    authored.write_tables(os.path.join(out_dir, "CinematicPhrases.cpp"), "cinematic", *cinematic,
                          ("cinematicPhraseCount", "cinematicNoteCount", "cinematicControllerCount"))
    presets.write_presets(os.path.join(out_dir, "ArtistPresets.cpp"), table_path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
