"""Writes the presets the busy unload works on, copied from the factory
presets with a word and a number added to each name, so no two share one
and the dropped bank meets no name the library has:

    busy-library.py <factory presets folder> <scan folder> <scan copies> <bank folder> <bank copies>
                    [<bank presets>]

<bank presets> takes only the first so many factory presets into the bank:
under memcheck a review of all of them takes minutes.

The scan folder lies in the user library, which the plug-in scans when an
instance starts; the bank folder is the one dropped on the editor, reviewed
and imported.
"""

import pathlib
import re
import sys


def write_copies(presets, folder, word, copies):
    folder.mkdir(parents=True, exist_ok=True)
    for copy in range(1, copies + 1):
        for preset in presets:
            text = preset.read_text(encoding="utf-8")
            # The root element's name: the first name attribute of the file.
            renamed = re.sub(r' name="([^"]*)"', lambda m: f' name="{m.group(1)} {word} {copy}"', text, count=1)
            (folder / f"{preset.stem}-{copy}.quarmelopreset").write_text(renamed, encoding="utf-8")


def main():
    factory, scan, scan_copies, bank, bank_copies = sys.argv[1:6]
    presets = sorted(pathlib.Path(factory).glob("*.quarmelopreset"))
    if not presets:
        sys.exit(f"no factory presets in {factory}")
    write_copies(presets, pathlib.Path(scan), "Scan", int(scan_copies))
    bank_presets = presets[: int(sys.argv[6])] if len(sys.argv) > 6 else presets
    write_copies(bank_presets, pathlib.Path(bank), "Bank", int(bank_copies))


if __name__ == "__main__":
    main()
