#!/usr/bin/env python3
"""Composes the phrase generator's source tables and writes them as C++ data files.

    python3 Tools/PhraseComposer/compose_corpora.py Development/OneNoteV15Source/engine/data

The tables are written from fixed seeds, so running the composer again writes the same
files. Records whose values the product fixes (the telling rows) are written as given;
everything else is composed in a natural minor key: diatonic chord progressions with
voice-led voicings, bass roots that follow the cells, and pattern lines (arpeggios,
melodies, held two-voice figures) built on the chord tones of their own harmony."""

import os
import sys

from music import (Rand, TICKS_PER_BAR, chord_classes, chord_performance, classes, degree_pitch, mask_of,
                   pattern_line, progression_cells, root_of, split_lengths, MOOD_FLAVOURS)

HEADER = "// Written by Tools/PhraseComposer/compose_corpora.py; edit the composer, not this file.\n"


# ---------------------------------------------------------------------------------------------
# Shared helpers

def adjust_count(notes, target, rand):
    """Brings a performance to an exact note count without leaving gaps: drops the shortest
    inner notes, or re-strikes the longest notes in two."""
    notes = sorted(notes, key=lambda n: (n[0], n[2]))
    while len(notes) > target:
        firsts = {}
        for i, n in enumerate(notes):
            firsts.setdefault(n[0], i)
        removable = [i for i in range(len(notes)) if firsts[notes[i][0]] != i] or list(range(1, len(notes)))
        victim = min(removable, key=lambda i: (notes[i][1], -notes[i][0], -notes[i][2]))
        del notes[victim]
    while len(notes) < target:
        longest = max(range(len(notes)), key=lambda i: (notes[i][1], -notes[i][0]))
        s, l, p, v = notes[longest]
        if l < 480:
            raise ValueError("cannot reach note count")
        half = (l // 2) // 240 * 240
        if half <= 0:
            half = l // 2
        notes[longest] = (s, half, p, v)
        notes.append((s + half, l - half, p, max(1, v - 12)))
        notes.sort(key=lambda n: (n[0], n[2]))
    return notes


def chord_source(bars, cell_count, flavour, rand, limit, rhythms, note_target=None):
    cells = progression_cells(bars, cell_count, flavour, rand)
    for rhythm in rhythms + ["halves", "hold"]:
        notes = chord_performance(cells, rhythm, rand, limit=limit)
        if notes is not None and len(notes) >= 6:
            break
    if note_target is not None:
        notes = adjust_count(notes, note_target, rand)
    return cells, notes


def pattern_source(bars, cell_count, flavour, rand, limit, note_target=None, style=None, step=None,
                   low=0, high=24):
    cells = progression_cells(bars, cell_count, flavour, rand)
    style = style or rand.choice(["arp", "arp", "melody", "held"])
    step = step or rand.choice([160, 240, 240, 320, 480])
    notes = pattern_line(cells, bars, style, step, rand, low=low, high=high, limit=limit)
    if note_target is not None:
        notes = adjust_count(notes, note_target, rand)
    if len(notes) < 7:
        notes = adjust_count(notes, 7, rand)
    return cells, notes


def check_source(notes, cells, bars, limit):
    total = bars * TICKS_PER_BAR
    assert 6 <= len(notes) <= limit, len(notes)
    assert notes == sorted(notes, key=lambda n: (n[0], n[2]))
    seen = set()
    for s, l, p, v in notes:
        assert 0 <= s < total and l > 0 and s + l <= total and 1 <= v <= 127, (s, l, p, v)
        assert (s, p) not in seen
        seen.add((s, p))
    for i, a in enumerate(notes):
        for b in notes[i + 1:]:
            if b[0] >= a[0] + a[1]:
                break
            assert b[2] != a[2], "same pitch twice at once"
    start = 0
    for c in cells:
        assert c[0] == start and c[1] > 0 and c[3] != 0 and (c[3] >> c[4]) & 1
        start += c[1]
    assert start == total and 1 <= len(cells) <= 32


def note_text(n):
    return "{ %d, %d, %d, %d }" % n


def cell_text(c):
    return "{ %d, %d, %d, 0x%03X, %d }" % c


def wrap(items, per_line, indent):
    lines = []
    for i in range(0, len(items), per_line):
        lines.append(indent + ", ".join(items[i:i + per_line]) + ",")
    return "\n".join(lines)


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


# ---------------------------------------------------------------------------------------------
# Version 10: harmonic timelines and arpeggio motifs

V10_IDS = [6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 17, 17, 18, 18,
           19, 19, 20, 21, 21, 22, 22, 23, 23, 24, 24, 25, 25, 26, 27, 27, 28, 28, 29, 30]
PEDAL_MASKS = [0x089, 0x085, 0x0A1, 0x121, 0x109, 0x489, 0x08D, 0x081, 0x185, 0x105, 0x189, 0x429]


def v10_harmonies(rand):
    rows = []
    for r, family in enumerate(V10_IDS):
        if r == 0:
            cells = [(0, 3840, 0, 0x089, 0), (3840, 3840, 0, 0x085, 0), (7680, 3840, 0, 0x0A1, 0),
                     (11520, 1920, 0, 0x121, 0), (13440, 1920, 0, 0x089, 0)]
        elif r == 29:
            cells = [(0, 15360, 0, 0x001, 0)]
        elif r == 45:
            masks = [0x081, 0x005, 0x081, 0x105, 0x109, 0x085, 0x089, 0x185, 0x081, 0x085, 0x081, 0x185, 0x109, 0x105]
            cells = [(960 * i, 960, 0, m, 0) for i, m in enumerate(masks)]
            cells += [(13440, 960, 5, 0x128, 8), (14400, 960, 5, 0x121, 8)]
        elif family in (16, 25):
            cells = progression_cells(4, rand.choice([4, 8]), "anthemic", rand)
        elif family == 28:
            cells = progression_cells(4, rand.choice([4, 6, 8]), "emotional", rand)
        elif r % 3 == 0:
            # A tonic pedal whose colour moves above it.
            lengths = split_lengths(4, rand.choice([4, 6, 8]), rand)
            cells, start = [], 0
            previous = None
            for length in lengths:
                mask = rand.choice([m for m in PEDAL_MASKS if m != previous])
                previous = mask
                cells.append((start, length, 0, mask, 0))
                start += length
        else:
            flavour = ["dark", "wavy", "emotional", "smooth"][r % 4]
            cells = progression_cells(4, rand.choice([4, 4, 5, 6, 8]), flavour, rand)
            # Five pitch classes at most in a version-10 colour.
            cells = [c if bin(c[3]).count("1") <= 5 else (c[0], c[1], c[2], mask_of(chord_classes(c[2], "seventh")), c[4])
                     for c in cells]
        for c in cells:
            assert c[1] % 960 == 0 and bin(c[3]).count("1") <= 5 and (c[3] >> c[4]) & 1
        assert sum(c[1] for c in cells) == 15360 and len(cells) <= 16
        rows.append((family, cells))
    return rows


V10_MOTIF_HEADERS = [(0, 32, 15360, 120), (0, 32, 15360, 120), (1, 12, 15360, 320), (2, 32, 15360, 160),
                     (3, 24, 7680, 160), (3, 24, 7680, 160), (4, 18, 7680, 160), (5, 24, 3840, 160),
                     (5, 24, 3840, 160)]


def v10_motifs(rand):
    shapes = [[0, 3, 7, 12], [12, 7, 3, 0], [0, 7, 12, 15], [3, 7, 10, 15], [7, 12, 15, 19], [19, 15, 12, 7],
              [0, 5, 8, 12], [24, 19, 15, 12]]
    motifs = []
    for row, (family, count, length, step) in enumerate(V10_MOTIF_HEADERS):
        notes = []
        if row == 2:
            six = [(0, 334, 3, 50), (320, 334, 2, 50), (640, 334, 0, 50), (960, 334, 7, 50), (1280, 334, 2, 50),
                   (1600, 334, 3, 50)]
            notes = six + [(s + 7680, l, p, v) for (s, l, p, v) in six]
        elif count == 32:
            # Eight short runs, one every half bar, each climbing or falling through a chord shape.
            gap = 2 if step == 120 else 1
            for g in range(8):
                shape = shapes[(row * 3 + g) % len(shapes)]
                lift = 12 if g in (3, 7) else 0
                for k in range(4):
                    notes.append((g * 1920 + k * step * gap, step * gap, shape[k] + lift, 67 if k == 0 else 50))
        elif count == 24 and length == 7680:
            for g in range(6):
                shape = shapes[(row + g) % len(shapes)]
                for k in range(4):
                    notes.append((g * 1280 + k * step, step if k < 3 else 2 * step, shape[k] + (12 if g == 4 else 0),
                                  67 if k == 0 else 50))
        elif count == 18:
            for g in range(6):
                shape = shapes[(g * 2 + 1) % len(shapes)]
                for k in range(3):
                    notes.append((g * 1280 + k * 320, 320 if k < 2 else 640, shape[k + 1], 67 if k == 0 else 50))
        else:
            # A bar of continuous triplet sixteenths: three rising four-note cells and a turn.
            seq = [0, 3, 7, 12, 3, 7, 12, 15, 7, 12, 15, 19, 15, 12, 7, 3, 12, 7, 3, 0, 7, 3, 0, -0, ]
            if row == 8:
                seq = [12, 7, 3, 7, 15, 10, 7, 10, 14, 10, 7, 10, 12, 8, 5, 8, 15, 12, 8, 12, 19, 15, 12, 15]
            for k in range(24):
                notes.append((k * step, step, abs(seq[k]), 67 if k % 6 == 0 else 50))
        assert len(notes) == count and all(n[0] < length for n in notes)
        assert all(0 <= n[2] <= 39 for n in notes)
        assert [n[0] for n in notes] == sorted({n[0] for n in notes})
        motifs.append((family, count, length, step, notes))
    return motifs


def write_corpus10(out):
    rand = Rand(0x10)
    rows = v10_harmonies(rand)
    motifs = v10_motifs(rand)
    text = [HEADER, '#include "engine/data/Corpus10.h"\n\nnamespace tralvek::corpus10\n{\n']
    text.append("const Harmony harmonies[harmonyCount] = {\n")
    for family, cells in rows:
        padded = [cell_text(c) for c in cells] + ["{ 0, 0, 0, 0x000, 0 }"] * (16 - len(cells))
        text.append("    { %d, %d, {\n%s\n    } },\n" % (family, len(cells), wrap(padded, 3, "        ")))
    text.append("};\n\nconst Motif motifs[motifCount] = {\n")
    for family, count, length, step, notes in motifs:
        text.append("    { %d, %d, %d, %d, {\n%s\n    } },\n" % (family, count, length, step,
                                                                 wrap([note_text(n) for n in notes], 4, "        ")))
    text.append("};\n\nconst std::int32_t pockets[5] = { 0, 1, 2, 3, 6 };\n} // namespace tralvek::corpus10\n")
    write(os.path.join(out, "Corpus10.cpp"), "".join(text))


# ---------------------------------------------------------------------------------------------
# Version 11: complete source phrases

def corpus11_record1():
    cells = [(0, 24000, 0, 0x181, 0), (24000, 6720, 0, 0x185, 0)]
    notes = []
    for start in (0, 7680, 15360):
        notes += [(start, 7680, p, 92 if start == 0 else 86) for p in (-12, 7, 8, 12)]
    notes += [(23040, 960, p, 78) for p in (-12, 7, 8, 12)]
    notes += [(24000, 3840, p, 88) for p in (-12, 2, 7, 8)]
    notes += [(27840, 2880, p, 80) for p in (-12, 7, 12, 14)]
    return cells, sorted(notes, key=lambda n: (n[0], n[2]))


def corpus11_record21():
    cells = [(0, 15360, 1, 0x08C, 2)]
    figure = [(0, 630, 14), (480, 390, 15), (720, 390, 19), (1200, 240, 14), (1440, 630, 15), (1920, 390, 19),
              (2160, 390, 26), (2400, 240, 19), (2880, 390, 15), (3120, 240, 14), (3360, 240, 15), (3600, 240, 19)]
    notes = []
    # The figure answers itself: bar 3 reaches up to the minor third, bar 4 leans on the fourth.
    swaps = [{}, {}, {26: 27}, {19: 17}]
    for bar in range(4):
        for k, (s, l, p) in enumerate(figure):
            v = 100 if (bar == 0 and k < 3) else (92 if s % 960 == 0 else 74)
            pitch = p if k < 3 else swaps[bar].get(p, p)
            notes.append((bar * 3840 + s, l, pitch, v))
    return cells, sorted(notes, key=lambda n: (n[0], n[2]))


def write_corpus11(out):
    rand = Rand(0x11)
    records = []
    for i in range(58):
        chord = i <= 19 or i >= 51
        bars = 8 if i % 3 != 2 else 4
        r = rand.fork(i)
        if i == 1:
            cells, notes = corpus11_record1()
            bars = 8
        elif i == 21:
            cells, notes = corpus11_record21()
            bars = 4
        elif chord:
            cells, notes = chord_source(bars, r.choice([4, bars, bars]), r.choice(["dark", "dark", "emotional", "wavy"]),
                                        r, 128, [r.choice(["hold", "push", "stab", "swell", "halves"])])
        else:
            cells, notes = pattern_source(bars, r.choice([4, bars]), "dark", r, 128)
        check_source(notes, cells, bars, 128)
        for n in notes:
            assert (n[2] % 12) in (0, 2, 3, 5, 7, 8, 10)
        for c in cells:
            assert all(p in (0, 2, 3, 5, 7, 8, 10) for p in classes(c[3]))
        records.append((i, bars, notes, cells))
    text = [HEADER, '#include "engine/data/Corpus11.h"\n\nnamespace tralvek::corpus11\n{\n',
            "const Phrase phrases[phraseCount] = {\n"]
    for i, bars, notes, cells in records:
        text.append("    { %d, %d, %d, %d,\n      {\n%s\n      },\n      {\n%s\n      } },\n" % (
            i, bars, len(notes), len(cells), wrap([note_text(n) for n in notes], 4, "          "),
            wrap([cell_text(c) for c in cells], 3, "          ")))
    text.append("};\n\nconst std::int32_t chordSources[27] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, "
                "16, 17, 18, 19, 51, 52, 53, 54, 55, 56, 57 };\n")
    text.append("const std::int32_t patternSources[31] = { " + ", ".join(str(i) for i in range(20, 51)) + " };\n")
    text.append("} // namespace tralvek::corpus11\n")
    write(os.path.join(out, "Corpus11.cpp"), "".join(text))


# ---------------------------------------------------------------------------------------------
# Mood corpora (versions 12, 13 and 15)

def emotional_opening():
    """The Emotional chord source that opens the mood corpora: iv, VI, i, III twice over."""
    four = [(0, 3840, 3, 0x121, 5), (3840, 3840, 5, 0x181, 8), (7680, 3840, 0, 0x1AD, 0), (11520, 3840, 2, 0x08C, 3)]
    cells = four + [(s + 15360, l, d, m, r) for (s, l, d, m, r) in four]
    voicings = [[(-19, 96), (-7, 99), (0, 103), (8, 94)], [(-16, 92), (-5, 88), (0, 95), (8, 90)],
                [(-24, 98), (-9, 86), (2, 90), (7, 93)], [(-21, 94), (-10, 84), (7, 90)],
                [(-19, 92), (-7, 94), (0, 99), (8, 90)], [(-16, 90), (-5, 86), (0, 92), (8, 88)],
                [(-24, 100), (-5, 88), (2, 92), (8, 94)], [(-21, 96), (-10, 86), (7, 92)]]
    notes = []
    for k, voicing in enumerate(voicings):
        notes += [(3840 * k, 3840, p, v) for (p, v) in voicing]
    return cells, sorted(notes, key=lambda n: (n[0], n[2]))


def experimental_pattern130():
    cells = [(0, 15360, 6, 0x485, 10), (15360, 13440, 0, 0x485, 0), (28800, 1920, 4, 0x485, 7)]
    notes = [(0, 960, 22, 107), (1680, 432, 19, 81), (3840, 1920, 24, 96), (7680, 960, 22, 104), (9360, 432, 17, 78),
             (11520, 2880, 19, 90), (15360, 960, 22, 107), (17040, 432, 19, 81), (19200, 3840, 26, 94),
             (28800, 1440, 24, 88)]
    return cells, notes


def emotional_pattern11(rand):
    cells = progression_cells(8, 21, "emotional", rand)
    opening = [(0, 250, -7, 84), (150, 350, -5, 67), (420, 160, 3, 67), (420, 420, 5, 67)]
    line = pattern_line(cells, 8, "arp", 480, rand, low=-7, high=12, limit=200, density=1.0)
    rest = [n for n in line if n[0] >= 960]
    assert len(rest) == 62, len(rest)
    return cells, sorted(opening + rest, key=lambda n: (n[0], n[2]))


MOOD_RHYTHMS = {
    0: ["hold", "swell", "halves"], 1: ["pulse", "push", "halves"], 2: ["swell", "hold", "push"],
    3: ["stab", "push", "swell"], 4: ["hold", "swell", "halves"], 5: ["stab", "pulse", "hold"],
}
MOOD_STEPS = {0: [240, 480], 1: [240, 480], 2: [240, 320, 480], 3: [160, 320, 240], 4: [480, 320], 5: [160, 240, 480]}


def mood_chord(category, bars, rand, limit, note_target=None, cell_count=None):
    flavour = MOOD_FLAVOURS[category]
    count = cell_count if cell_count is not None else rand.choice([4, bars, bars])
    return chord_source(bars, count, flavour, rand, limit, [rand.choice(MOOD_RHYTHMS[category])], note_target)


def mood_pattern(category, bars, rand, limit, note_target=None, cell_count=None, low=0, high=24):
    flavour = MOOD_FLAVOURS[category]
    count = cell_count or rand.choice([4, bars])
    style = rand.choice(["arp", "melody", "held"] if category in (2, 4, 5) else ["arp", "arp", "melody"])
    return pattern_source(bars, count, flavour, rand, limit, note_target, style, rand.choice(MOOD_STEPS[category]),
                          low, high)


def corpus12_layout():
    layout = {}
    for i in list(range(0, 11)) + list(range(17, 22)):
        layout[i] = (2, True)
    for i in range(11, 17):
        layout[i] = (2, False)
    for i in list(range(22, 30)) + list(range(45, 54)):
        layout[i] = (3, True)
    for i in list(range(30, 45)) + list(range(54, 67)):
        layout[i] = (3, False)
    for i in list(range(67, 77)) + list(range(89, 97)) + list(range(102, 117)):
        layout[i] = (4, True)
    for i in list(range(77, 89)) + list(range(97, 102)) + [117, 118]:
        layout[i] = (4, False)
    for i in range(119, 131):
        layout[i] = (5, i % 2 == 1)
    assert sorted(layout) == list(range(131))
    return layout


def write_corpus12(out):
    rand = Rand(0x12)
    records = []
    for i, (category, chord) in sorted(corpus12_layout().items()):
        r = rand.fork(i)
        bars = 4 if i % 7 == 3 else 8
        if i == 0:
            cells, notes = emotional_opening()
            bars = 8
        elif i == 130:
            cells, notes = experimental_pattern130()
            bars = 8
        elif chord:
            cells, notes = mood_chord(category, bars, r, 90)
        else:
            cells, notes = mood_pattern(category, bars, r, 90)
        check_source(notes, cells, bars, 90)
        assert len(notes) >= 7 and all(-36 <= n[2] <= 36 for n in notes)
        records.append((i, category, bars, chord, notes, cells))
    text = [HEADER, '#include "engine/data/Corpus12.h"\n\nnamespace tralvek::corpus12\n{\n',
            "const Phrase phrases[phraseCount] = {\n"]
    for i, category, bars, chord, notes, cells in records:
        text.append("    { %d, %d, %d, %d, %d, %s,\n      {\n%s\n      },\n      {\n%s\n      } },\n" % (
            i, category, bars, len(notes), len(cells), "true" if chord else "false",
            wrap([note_text(n) for n in notes], 4, "          "), wrap([cell_text(c) for c in cells], 3, "          ")))
    text.append("};\n} // namespace tralvek::corpus12\n")
    write(os.path.join(out, "Corpus12.cpp"), "".join(text))


# corpus13: ids 0..204 are the moods 1..5 (Emotional first), 205..263 the Dark records.
C13_BLOCKS = [  # (category, chord sources, pattern sources)
    (2, 16, 9), (1, 5, 5), (3, 20, 21), (4, 28, 25), (5, 38, 38)]
DARK_UNREVIEWED, DARK_REVIEWED_CHORDS, DARK_PATTERNS = 27, 12, 20


def corpus13_layout():
    """(category, chord source, reviewed, variety) per id."""
    layout = []
    for category, chords, patterns in C13_BLOCKS:
        if category == 2:
            # The Emotional block keeps the opening order: chords 0..10, patterns 11..19, chords 20..24.
            kinds = [True] * 11 + [False] * 9 + [True] * 5
        else:
            kinds = []
            c, p = chords, patterns
            while c or p:
                if c:
                    kinds.append(True)
                    c -= 1
                if p:
                    kinds.append(False)
                    p -= 1
        for k, chord in enumerate(kinds):
            variety = (k // 2) % 4 if category == 5 else 0
            layout.append((category, chord, True, variety))
    for k in range(DARK_UNREVIEWED):
        layout.append((0, True, False, 0))
    for k in range(DARK_REVIEWED_CHORDS + DARK_PATTERNS):
        layout.append((0, k < DARK_REVIEWED_CHORDS, True, 0))
    assert len(layout) == 264
    return layout


def compose_corpus13():
    rand = Rand(0x13)
    layout = corpus13_layout()
    records = []
    # Nineteen four-bar records among the moods 1..5 and nineteen among the Dark ones.
    four_bar_ids = set([i for i in range(205) if i % 10 == 3][:19]) | set(range(207, 264, 3))
    for i, (category, chord, reviewed, variety) in enumerate(layout):
        r = rand.fork(i)
        bars = 4 if i in four_bar_ids else 8
        if i == 0:
            cells, notes = emotional_opening()
        elif i == 11:
            cells, notes = emotional_pattern11(r)
        elif chord:
            cells, notes = mood_chord(category, bars, r, 128)
        else:
            cells, notes = mood_pattern(category, bars, r, 128, low=-5 if category == 2 else 0,
                                        high=19 if category == 2 else 24)
        check_source(notes, cells, bars, 128)
        records.append(dict(id=i, category=category, bars=bars, notes=notes, cells=cells, chord=chord,
                            reviewed=reviewed, variety=variety))
    assert sum(1 for rec in records if rec["bars"] == 4) == 38
    return records


def write_corpus13(out, records):
    text = [HEADER, '#include "engine/data/Corpus13.h"\n\nnamespace tralvek::corpus13\n{\n',
            "const Phrase phrases[phraseCount] = {\n"]
    for rec in records:
        text.append("    { %d, %d, %d, %d, %d, %d, %d, %d,\n      {\n%s\n      },\n      {\n%s\n      } },\n" % (
            rec["id"], rec["category"], rec["bars"], len(rec["notes"]), len(rec["cells"]), int(rec["chord"]),
            int(rec["reviewed"]), rec["variety"], wrap([note_text(n) for n in rec["notes"]], 4, "          "),
            wrap([cell_text(c) for c in rec["cells"]], 3, "          ")))
    text.append("};\n} // namespace tralvek::corpus13\n")
    write(os.path.join(out, "Corpus13.cpp"), "".join(text))


def compose_corpus15(c13):
    rand = Rand(0x15)
    records = []
    for i in range(205):
        rec = dict(c13[i])
        rec.update(addition=False, rootRelative=False, lineage=i, pairing=0)
        records.append(rec)
    # Two Dark records move to Anthemic for version 15: a chord source and a pattern source,
    # played a little harder (their rhythm, pitches and harmony stay).
    dark_chord = next(rec for rec in c13 if rec["category"] == 0 and rec["chord"] and rec["reviewed"])
    dark_pattern = next(rec for rec in c13 if rec["category"] == 0 and not rec["chord"])
    for base in (dark_chord, dark_pattern):
        rec = dict(base)
        rec.update(id=len(records), category=1, addition=False, rootRelative=False, lineage=base["id"], pairing=0,
                   notes=[(s, l, p, min(127, v + 8)) for (s, l, p, v) in base["notes"]], variety=0)
        records.append(rec)
    # Additions: 36 chord sources (207..242) and 28 pattern sources (243..270).
    chord_categories = [2, 3, 4] * 7 + [5] * 4 + [2] * 5 + [3] * 3 + [4] * 3
    pattern_categories = [2, 3, 4, 2, 3, 4, 2, 3, 4, 2, 4, 3, 2, 3, 4, 2, 3, 4, 2, 3, 4, 2, 3, 3, 2, 3, 3, 3]
    assert len(chord_categories) == 36 and len(pattern_categories) == 28
    assert [pattern_categories.count(c) for c in (2, 3, 4)] == [9, 12, 7] and pattern_categories[254 - 243] == 3
    assert [chord_categories.count(c) for c in (2, 3, 4, 5)] == [12, 10, 10, 4] and chord_categories[228 - 207] == 5
    for k, category in enumerate(chord_categories):
        i = 207 + k
        r = rand.fork(i)
        if i == 207:
            cells, notes = addition207(r)
        elif i == 228:
            cells, notes = chord_source(8, 11, "experimental", r, 192, ["pulse"], note_target=120)
        else:
            cells, notes = mood_chord(category, 8, r, 141)
        records.append(dict(id=i, category=category, bars=8, notes=notes, cells=cells, chord=True, reviewed=True,
                            variety=4 if category == 5 else 0, addition=True, rootRelative=False, lineage=-1,
                            pairing=0))
    for k, category in enumerate(pattern_categories):
        i = 243 + k
        r = rand.fork(i)
        root_relative = i in (254, 262)
        if root_relative:
            cells, notes = root_relative_pattern(r, 28 if i == 254 else 24, 12 if i == 254 else 8, category)
        else:
            cells, notes = mood_pattern(category, 8, r, 141)
        records.append(dict(id=i, category=category, bars=8, notes=notes, cells=cells, chord=False, reviewed=True,
                            variety=0, addition=True, rootRelative=root_relative, lineage=-1, pairing=0))
    assign_pairings(records)
    for rec in records:
        check_source(rec["notes"], rec["cells"], rec["bars"], 192)
        assert len(rec["notes"]) <= 141
    return records


def addition207(rand):
    """Eight bar-long chords whose second halves take a colour (18 cells in all)."""
    base = progression_cells(8, 8, "emotional", rand)
    performance = chord_performance(base, "hold", rand, limit=64)
    upper_count = {}
    for n in performance:
        upper_count[n[0]] = upper_count.get(n[0], 0) + 1
    notes = adjust_count(performance, 32, rand)
    cells = []
    for k, (start, length, degree, mask, root) in enumerate(base):
        if k in (1, 5):
            parts = [length // 2, length // 4, length // 4]
        else:
            parts = [length // 2, length // 2]
        s = start
        for j, part in enumerate(parts):
            coloured = mask if j == 0 else mask | mask_of([degree_pitch(degree + 1)])
            cells.append((s, part, degree, coloured, root))
            s += part
    assert len(cells) == 18
    return cells, notes


def root_relative_pattern(rand, count, cell_count, category):
    cells = progression_cells(8, cell_count, MOOD_FLAVOURS[category], rand)
    offsets = [0, 7, 12, 7, 14, 12, 7, 0]
    notes = []
    t = 0
    k = 0
    while t < 30720:
        notes.append((t, 400, offsets[k % len(offsets)], 96 if t % 1920 == 0 else 78))
        t += rand.choice([480, 960, 960, 1440])
        k += 1
    notes = adjust_count(sorted(notes, key=lambda n: (n[0], n[2])), count, rand)
    return cells, notes


GIVEN_PAIRINGS = {0: 2117, 11: 2117, 207: 2134, 228: 1158, 254: 2152}


def assign_pairings(records):
    """97 records carry a pairing key: chord and pattern sources of one mood that belong together."""
    for i, key in GIVEN_PAIRINGS.items():
        records[i]["pairing"] = key
    # Partner the given keys, then pair further records of the same mood.
    experimental_pattern = next(rec["id"] for rec in records if rec["category"] == 5 and not rec["chord"])
    partners = {207: 243, 228: experimental_pattern, 254: 208}
    for a, b in partners.items():
        assert records[a]["category"] == records[b]["category"], (a, b)
        records[b]["pairing"] = records[a]["pairing"]
    used = sum(1 for rec in records if rec["pairing"])
    key = 3001
    for category in (1, 2, 3, 4, 5):
        chords = [rec for rec in records if rec["category"] == category and rec["chord"] and not rec["pairing"]]
        patterns = [rec for rec in records if rec["category"] == category and not rec["chord"] and not rec["pairing"]]
        for c, p in zip(chords, patterns):
            if used + 2 > 97:
                break
            c["pairing"] = p["pairing"] = key
            key += 1
            used += 2
    if used < 97:
        # One pattern source joins an existing pair of its mood, making a trio.
        paired_moods = {rec["category"] for rec in records if rec["pairing"] and rec["chord"]}
        extra = next(rec for rec in records
                     if not rec["pairing"] and not rec["chord"] and rec["category"] in paired_moods)
        extra["pairing"] = next(rec["pairing"] for rec in records
                                if rec["pairing"] and rec["chord"] and rec["category"] == extra["category"])
        used += 1
    assert used == 97, used


def write_corpus15(out, records):
    text = [HEADER, '#include "engine/data/Corpus15.h"\n\nnamespace tralvek::corpus15\n{\n',
            "const Phrase phrases[phraseCount] = {\n"]
    for rec in records:
        text.append("    { %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d,\n      {\n%s\n      },\n      {\n%s\n      } },\n" % (
            rec["id"], rec["category"], rec["bars"], len(rec["notes"]), len(rec["cells"]), int(rec["chord"]),
            int(rec["addition"]), int(rec["rootRelative"]), rec["lineage"], rec["variety"], rec["pairing"],
            wrap([note_text(n) for n in rec["notes"]], 4, "          "),
            wrap([cell_text(c) for c in rec["cells"]], 3, "          ")))
    text.append("};\n} // namespace tralvek::corpus15\n")
    write(os.path.join(out, "Corpus15.cpp"), "".join(text))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..",
                                                             "Development", "OneNoteV15Source", "engine", "data")
    write_corpus10(out)
    write_corpus11(out)
    write_corpus12(out)
    c13 = compose_corpus13()
    write_corpus13(out, c13)
    write_corpus15(out, compose_corpus15(c13))


if __name__ == "__main__":
    main()
