#!/usr/bin/env python3
"""Checks that every layer of the instrument includes only the layers below it.

Each quoted include is resolved the way the compiler finds it (beside the
including file first, then from Source/ and from the phrase generator's root),
and the layer of the file it names must be one the including layer may use.
An include that resolves nowhere, or a file in a folder that no layer owns,
fails too, so a new folder has to be placed in the order before it is used.
"""

import pathlib
import re
import sys

# Lowest first. A layer may include itself and what is listed for it.
ALLOWED = {
    "Build": set(),
    "Crypto": set(),
    "Parameters": {"Build", "Crypto"},
    "DSP": {"Build", "Crypto", "Parameters"},
    "Text": set(),
    "Model": {"Build", "Crypto", "Parameters", "DSP"},
    "Preview": {"Build", "Crypto", "Parameters", "DSP"},
    "Midi": {"Build", "Text", "Crypto", "Parameters", "DSP"},
    "PhraseGenerator": {"Build", "Crypto", "DSP", "OneNoteRecords"},
    "OneNoteRecords": {"Build", "Crypto", "PhraseGenerator"},
    "OneNote": {"Build", "Text", "Crypto", "Parameters", "DSP", "Model", "Preview", "Midi", "PhraseGenerator", "OneNoteRecords"},
    "State": {"Build", "Text", "Crypto", "Parameters", "DSP", "Model", "Preview", "Midi", "PhraseGenerator", "OneNoteRecords", "OneNote"},
    "Engine": {"Build", "Text", "Crypto", "Parameters", "DSP", "Model", "Preview", "Midi", "PhraseGenerator", "OneNoteRecords", "OneNote", "State"},
    "UI": {"Build", "Text", "Crypto", "Parameters", "DSP", "Model", "Preview", "Midi", "PhraseGenerator", "OneNoteRecords", "OneNote", "State"},
    "Plugin": {"Build", "Text", "Crypto", "Parameters", "DSP", "Model", "Preview", "Midi", "PhraseGenerator", "OneNoteRecords", "OneNote", "State", "Engine", "UI"},
}

# Layers that are plain C++: the DSP runs without any framework, the phrase
# generator and the editor's model are shared with tools that have none, and
# the product version and the digest helper sit below everything.
PLAIN = {"Build", "Crypto", "Parameters", "DSP", "Preview", "PhraseGenerator", "OneNoteRecords"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)


def layer_of(path, source, generator):
    if path == source / "OneNote" / "OneNoteRecords.h":
        return "OneNoteRecords"
    if generator in path.parents:
        return "PhraseGenerator"
    if source in path.parents:
        top = path.relative_to(source).parts[0]
        return top if top in ALLOWED else None
    return None


def resolve(name, including, roots):
    for base in [including.parent, *roots]:
        candidate = (base / name).resolve()
        if candidate.is_file():
            return candidate
    return None


def wrong_includes(root):
    """Every problem found under `root`, and the number of files checked."""
    root = pathlib.Path(root).resolve()
    source = root / "Source"
    generator = root / "Development" / "OneNoteV15Source" / "engine"
    roots = [source, generator.parent]
    problems = []
    files = [p for base in (source, generator) for p in base.rglob("*")
             if p.suffix in (".h", ".hpp", ".cpp") and p.is_file()]
    for path in sorted(files):
        layer = layer_of(path.resolve(), source, generator)
        shown = path.relative_to(root)
        if layer is None:
            problems.append(f"{shown}: lies in a folder that belongs to no layer")
            continue
        for kind, name in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            if kind == "<":
                if layer in PLAIN and name.startswith("juce_"):
                    problems.append(f"{shown}: the {layer} layer is plain C++ but includes <{name}>")
                continue
            target = resolve(name, path, roots)
            if target is None:
                problems.append(f'{shown}: "{name}" names no file')
                continue
            used = layer_of(target, source, generator)
            if used is None:
                problems.append(f'{shown}: "{name}" lies outside every layer')
            elif used != layer and used not in ALLOWED[layer]:
                problems.append(f'{shown}: the {layer} layer may not include "{name}" ({used})')
    return problems, len(files)


def main(root):
    problems, checked = wrong_includes(root)
    for problem in problems:
        print(problem)
    print(f"{checked} files checked, {len(problems)} wrong includes")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2]))
