"""The authored phrase tables: the first set of 268 phrases and the 40 cinematic phrases.

Every phrase is composed in a key (natural minor, or major for the phrases flagged major):
chord phrases voice-lead diatonic chords over a bass root that follows the harmony; lead
phrases are melodies and arpeggios on the chord tones of their own progression. The layout
facts the catalogue fixes (moods, parts, lengths, counts, telling rows, pedal records, bends)
are written as given; everything else follows from fixed seeds."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "PhraseComposer"))

from music import (Rand, TICKS_PER_BAR, chord_performance, pattern_line, progression_cells,  # noqa: E402
                   MOOD_FLAVOURS, SCALE_STEPS)
from compose_corpora import adjust_count  # noqa: E402

FIRST = 2080
WITHDRAWN = {2130, 2136, 2137, 2150, 2151, 2174, 2178, 2180, 2183, 2184, 2185, 2213, 2243, 2258, 2279,
             2301, 2327, 2338, 2341, 2347}
MAJOR = {2080, 2098, 2099, 2137, 2271, 2305, 2324}
OCTAVE_LOW = {2262, 2272, 2305}       # composed an octave low; the listening review lifts them
OVERLAPPING = {2220, 2255, 2281, 2282}  # re-strikes that overlap; the review separates them
OFF_GRID = 2342                        # played loosely; the review snaps it to eighths
PEDAL_PAIRS = range(2090, 2096)        # sustain pedal down and up
PEDAL_UPS = range(2096, 2101)          # a single pedal release at the end
ORIGINAL_NOTES = 8163
CINEMATIC_NOTES = 807
MAJOR_STEPS = [0, 2, 4, 5, 7, 9, 11]


def first_set_mood(index):
    if FIRST <= index <= 2162:
        return 0
    if 2163 <= index <= 2166:
        return 5
    if 2167 <= index <= 2210:
        return 2
    if 2211 <= index <= 2276 or index in (2339, 2340):
        return 3
    return 4


def first_set_parts():
    """139 Chords and 129 Lead phrases, alternating; the pedal phrases play Chords and the
    phrases whose re-strikes the review separates are single-line Leads."""
    forced = {index: 0 for index in range(2090, 2101)}
    forced[2080] = 2
    for index in OVERLAPPING:
        forced[index] = 2
    parts = {}
    for index in range(FIRST, FIRST + 268):
        parts[index] = forced.get(index, 2 if (index - FIRST) % 2 == 0 else 0)
    free = [i for i in range(FIRST + 267, FIRST - 1, -1) if i not in forced]
    chords = sum(1 for p in parts.values() if p == 0)
    for index in free:
        if chords < 139 and parts[index] == 2:
            parts[index] = 0
            chords += 1
        elif chords > 139 and parts[index] == 0:
            parts[index] = 2
            chords -= 1
    assert chords == 139
    return parts


def plan_lengths():
    lengths = {}
    fixed_four = [2080] + list(range(2090, 2101))
    for index in fixed_four:
        lengths[index] = 15360
    rest = [i for i in range(FIRST, FIRST + 268) if i not in lengths]
    # Deterministic spread: every pattern of eleven phrases has six of eight bars, two of
    # four (until 34), and three others.
    others_cycle = [7680, 23040, 30700, 11520, 26880, 23040, 30700]
    eights = fours = 0
    other_i = 0
    for n, index in enumerate(rest):
        slot = n % 11
        if slot < 6 and eights < 147:
            lengths[index] = 30720
            eights += 1
        elif slot < 8 and fours < 34 - len(fixed_four):
            lengths[index] = 15360
            fours += 1
        else:
            lengths[index] = others_cycle[other_i % len(others_cycle)]
            other_i += 1
    # Top up the eight-bar phrases to 147 from the other lengths.
    for index in rest:
        if eights >= 147:
            break
        if lengths[index] not in (30720, 15360):
            lengths[index] = 30720
            eights += 1
    return lengths


def to_major(pitch):
    return pitch + 1 if pitch % 12 in (3, 8, 10) else pitch


def clip(notes, length):
    out = []
    for (s, l, p, v) in notes:
        if s < length:
            out.append((s, max(1, min(l, length - s)), p, v))
    return out


def compose_chords(bars, flavour, rand, target):
    cells = progression_cells(bars, max(2, bars if bars <= 4 else (bars + 1) // 2), flavour, rand)
    rhythms = ["hold", "halves", "swell", "push", "pulse", "stab"]
    for start in range(len(rhythms)):
        rhythm = rhythms[(rand.below(len(rhythms)) + start) % len(rhythms)]
        notes = chord_performance(cells, rhythm, rand, low=-5, high=19, limit=200)
        if notes is not None and len(notes) >= 3:
            break
    return cells, notes


def compose_lead(bars, flavour, rand, single_line=False):
    cells = progression_cells(bars, max(2, bars), flavour, rand)
    style = "melody" if single_line else rand.choice(["melody", "melody", "arp", "held"])
    step = rand.choice([240, 240, 480, 160]) if style == "arp" else 240
    notes = pattern_line(cells, bars, style, step, rand, low=0, high=24, limit=200)
    return cells, notes


def fit_count(notes, target, rand, length):
    notes = sorted(notes, key=lambda n: (n[0], n[2]))
    while len(notes) < target:
        # Split the longest note into two re-strikes on the beat grid.
        longest = max(range(len(notes)), key=lambda i: (notes[i][1], -notes[i][0]))
        s, l, p, v = notes[longest]
        if l < 320:
            break
        half = max(160, (l // 2) // 160 * 160)
        notes[longest] = (s, half, p, v)
        notes.append((s + half, l - half, p, max(1, v - 10)))
        notes.sort(key=lambda n: (n[0], n[2]))
    if len(notes) > target:
        notes = adjust_count(notes, target, rand)
    return notes


def telling_2080(rand):
    """A major sixteenth-triplet line: the first four notes are the phrase's signature."""
    notes = [(0, 160, 0, 80), (160, 160, -1, 80), (320, 160, -3, 80), (480, 160, 4, 80)]
    line = [7, 4, 2, 0, -1, 0, 2, 4, 5, 4, 2, -1, 0, 4, 7, 9, 7, 5, 4, 2, 0, -1, -3, -1,
            0, 2, 4, 2, 0, -1, 0, 4, 7, 4, 2, 4, 5, 7, 4, 0, 2, 0, -1, 0]
    t = 640
    for k, p in enumerate(line):
        notes.append((t, 160 if k % 8 != 7 else 800, p, 80 if k % 4 else 92))
        t += 160 if k % 8 != 7 else 960
    return notes


def telling_2090():
    """Seven notes: a minor triad over its root, then the sixth degree's chord."""
    return [(0, 7680, -12, 84), (0, 7680, 3, 76), (0, 7680, 7, 76), (0, 7680, 12, 80),
            (7680, 7680, -16, 84), (7680, 7680, 3, 76), (7680, 7680, 8, 80)]


def note_targets(lengths, parts, rand):
    targets = {}
    for index in range(FIRST, FIRST + 268):
        bars = max(1, (lengths[index] + 3839) // 3840)
        if parts[index] == 0:
            base = 3 * bars + rand.below(3 * bars + 1)
        else:
            base = 3 * bars + rand.below(4 * bars + 1)
        targets[index] = max(6, min(120, base))
    targets[2080] = 48
    targets[2090] = 7
    # 2080..2089 hold 372 notes in all.
    early = list(range(2081, 2090))
    budget = 372 - 48
    for k, index in enumerate(early):
        targets[index] = budget // len(early) + (1 if k < budget % len(early) else 0)
    adjustable = [i for i in range(2091, FIRST + 268)]
    total = sum(targets.values())
    k = 0
    while total != ORIGINAL_NOTES:
        index = adjustable[k % len(adjustable)]
        bars = max(1, (lengths[index] + 3839) // 3840)
        if total < ORIGINAL_NOTES and targets[index] < min(120, 12 * bars):
            targets[index] += 1
            total += 1
        elif total > ORIGINAL_NOTES and targets[index] > 6:
            targets[index] -= 1
            total -= 1
        k += 1
    return targets


def loosen(notes, rand, length):
    """A loosely played phrase: starts off the eighth-note grid by up to a sixteenth."""
    out = []
    for (s, l, p, v) in notes:
        shift = rand.below(221) - 110
        # Snapping may move a start up to 240 ticks later: keep every note inside the loop.
        l = max(1, min(l, length - 240 - s))
        out.append((max(0, min(length - 240 - l, s + shift)), l, p, v))
    return sorted(out, key=lambda n: (n[0], n[2]))


def overlap_restrikes(notes):
    """Lets every note ring into the next re-strike of the line (the review cuts them)."""
    out = []
    for (s, l, p, v) in notes:
        out.append((s, l + 120, p, v))
    return out


def compose_first_set():
    rand = Rand(0x51A7E0F0C0DE2080)
    parts = first_set_parts()
    lengths = plan_lengths()
    targets = note_targets(lengths, parts, rand.fork(1))
    tag_indices = sorted(range(FIRST + 3, FIRST + 268, 15))[:17]

    phrases, notes_out, controllers = [], [], []
    for index in range(FIRST, FIRST + 268):
        r = rand.fork(index)
        mood = first_set_mood(index)
        flavour = MOOD_FLAVOURS[min(mood, 5)]
        length = lengths[index]
        bars = max(1, (length + 3839) // 3840)
        part = parts[index]
        if index == 2080:
            notes = telling_2080(r)
        elif index == 2090:
            notes = telling_2090()
        else:
            if part == 0:
                _, notes = compose_chords(bars, flavour, r, targets[index])
            else:
                _, notes = compose_lead(bars, flavour, r, index in OVERLAPPING)
            notes = clip(notes, length)
            notes = fit_count(notes, targets[index], r, length)
            if index in MAJOR:
                notes = [(s, l, to_major(p), v) for (s, l, p, v) in notes]
            if index in OCTAVE_LOW:
                notes = [(s, l, p - 12, v) for (s, l, p, v) in notes]
            if index == OFF_GRID:
                notes = loosen(notes, r, length)
            notes = clip(notes, length)
            if index in OVERLAPPING:
                notes = [(s, min(l + 120, length - s), p, v) for (s, l, p, v) in notes]
        assert len(notes) == targets[index], (index, len(notes), targets[index])
        first_controller = len(controllers)
        if index in PEDAL_PAIRS:
            controllers += [(110, 64, 127), (15310, 64, 0)]
        elif index in PEDAL_UPS:
            controllers += [(15310, 64, 0)]
        seed = 0x2080_0000_0000 + (index - FIRST) * 0x9E37 + 17
        tag = (tag_indices.index(index) % 10) + 1 if index in tag_indices else 0
        phrases.append((seed, mood, tag, 1 if index in MAJOR else 0, part, length, len(notes_out), len(notes),
                        first_controller, len(controllers) - first_controller, 0))
        notes_out += notes
    assert len(notes_out) == ORIGINAL_NOTES, len(notes_out)
    assert len(controllers) == 17
    return phrases, notes_out, controllers


# ---------------------------------------------------------------------------------------------
# Cinematic phrases: major material, slow harmony, wide voicings and long lines.

CINEMATIC_PROGRESSIONS = [[0, 5, 3, 4], [0, 4, 5, 3], [5, 3, 0, 4], [0, 3, 5, 4], [3, 4, 0, 0],
                          [0, 5, 1, 4], [5, 4, 3, 4], [0, 2, 3, 4]]


def major_chord(degree):
    return sorted({(12 * ((degree + k) // 7) + MAJOR_STEPS[(degree + k) % 7]) % 12 for k in (0, 2, 4)})


def cinematic_chords(number, rand, target, length):
    """Four or nine bars of slow chords: a low root an octave under a close voicing."""
    if number == 0:
        # The signature opening: the tonic with its minor third held for two bars, a colour
        # borrowed from the minor key. The rest is major and follows the partner lead's line
        # (cinematic 20): the borrowed third becomes the seventh of the subdominant, then the
        # tonic's major seventh over the same low root, the sixth degree, the third and the
        # dominant seventh over its fifth, which leads back into the opening. No voice plays
        # the major third while the minor third sounds, none of these notes sits a semitone
        # from the lead in either mode, and the dominant's root stops before the lead's
        # closing sixth, which the minor key flattens.
        notes = [(0, 15360, -12, 92), (0, 7680, 0, 92), (0, 7680, 3, 92), (0, 3840, 7, 92)]
        notes += [(3840, 3840, 5, 84),                                              # IV7 over the tonic
                  (7680, 7680, 7, 88), (7680, 7680, 11, 86), (7680, 3840, 4, 84),   # I maj7
                  (11520, 3840, 0, 82),
                  (15360, 7680, -15, 92), (15360, 7680, 0, 90), (15360, 3840, 4, 86),  # vi
                  (15360, 7680, 9, 84), (19200, 3840, 12, 80),
                  (23040, 3840, -20, 90), (23040, 3840, 7, 84), (23040, 7680, 11, 84),  # iii
                  (23040, 3840, 16, 80),
                  (26880, 3840, -22, 88), (26880, 3840, 5, 82), (26880, 2880, 7, 78)]  # V7 over its fifth
        return notes
    progression = CINEMATIC_PROGRESSIONS[number % len(CINEMATIC_PROGRESSIONS)]
    bars = length // 3840
    chord_len = 2 * 3840
    notes = []
    previous = None
    t = 0
    k = 0
    while t < bars * 3840:
        d = progression[k % len(progression)]
        span = min(chord_len, bars * 3840 - t)
        pcs = major_chord(d)
        # Close voicing nearest to the previous one, between -5 and 16.
        best = None
        for rot in range(3):
            ordered = pcs[rot:] + pcs[:rot]
            for base in (-12, 0, 12):
                v, last = [], None
                for p in ordered:
                    q = base + p
                    while last is not None and q <= last:
                        q += 12
                    v.append(q)
                    last = q
                if v[0] >= -5 and v[-1] <= 16:
                    cost = sum(min(abs(a - b) for b in previous) for a in v) if previous else abs(sum(v) / 3 - 5)
                    if best is None or (cost, v) < best[0]:
                        best = ((cost, v), v)
        voicing = best[1]
        previous = voicing
        vel = 80 + rand.below(14)
        notes.append((t, span, MAJOR_STEPS[d % 7] - 24, vel + 4))
        for p in voicing:
            notes.append((t, span, p, vel))
        t += span
        k += 1
    notes = fit_count(notes, target, rand, length)
    return notes


def cinematic_lead(number, rand, target, length):
    bars = length // 3840
    progression = CINEMATIC_PROGRESSIONS[number % len(CINEMATIC_PROGRESSIONS)]
    scale = [p for p in range(0, 25) if p % 12 in MAJOR_STEPS]
    rhythm = rand.choice([[1920, 960, 960], [2880, 960], [960, 960, 1920], [1440, 480, 1920]])
    notes = []
    t = 0
    k = 0
    position = len(scale) // 2
    while t < bars * 3840:
        chord = major_chord(progression[(t // 7680) % len(progression)])
        l = min(rhythm[k % len(rhythm)], bars * 3840 - t)
        if t % 1920 == 0:
            tones = [i for i, p in enumerate(scale) if p % 12 in chord]
            position = min(tones, key=lambda i: (abs(i - position), i))
        else:
            position = max(0, min(len(scale) - 1, position + rand.choice([-1, 1, 2, -2])))
        notes.append((t, max(120, l - 60), scale[position], 76 + rand.below(24)))
        t += l
        k += 1
    return fit_count(notes, target, rand, length)


def bend_curve(notes, count, length):
    """Pitch-bend records for a lead line: each long note scoops up from a semitone below into
    the pitch, and every scoop ends back at the centre."""
    records = []
    scoop = [8192 - 4096 + (4096 * i) // 7 for i in range(8)]  # eight steps up to the centre
    for (s, l, p, v) in notes:
        if l < 960:
            continue
        for i, value in enumerate(scoop):
            records.append((s + i * 30, 128, value))
        if len(records) >= count - 1:
            break
    records = records[:count - 1]
    # Keep the quoted record (a settle just under the centre late in the second half).
    records.append((12766, 128, 8169))
    records.sort()
    while len(records) < count:
        t = records[-1][0] + 40 if records else 0
        records.append((min(t, length - 1), 128, 8192))
    records.sort()
    if records[-1][2] != 8192:
        records[-1] = (records[-1][0], 128, 8192)
    return records


def compose_cinematic():
    rand = Rand(0xC1E3A71C0000_3436)
    lengths = []
    for n in range(40):
        if n < 20:
            lengths.append(34560 if n % 4 == 3 else 30720)
        else:
            lengths.append(61440 if n == 31 else 30720)
    targets = [21] + [20] * 19 + [20] * 20
    total = sum(targets)
    k = 1
    while total < CINEMATIC_NOTES:
        targets[k] += 1
        total += 1
        k = k + 1 if k < 39 else 1
    phrases, notes_out, controllers = [], [], []
    for n in range(40):
        r = rand.fork(n)
        if n < 20:
            notes = cinematic_chords(n, r, targets[n], lengths[n])
        else:
            notes = cinematic_lead(n, r, targets[n], lengths[n])
        notes = sorted(notes, key=lambda x: (x[0], x[2])) if n != 0 else notes
        assert len(notes) == targets[n], (n, len(notes), targets[n])
        first_controller = len(controllers)
        if n in (35, 36):
            controllers += bend_curve(notes, 197, lengths[n])
        seed = 0x3436_0000_0000 + n * 0x7F4A7C15 + 3
        phrases.append((seed, 6, 0, 1, 0 if n < 20 else 2, lengths[n], len(notes_out), len(notes),
                        first_controller, len(controllers) - first_controller, 0))
        notes_out += notes
    assert len(notes_out) == CINEMATIC_NOTES, len(notes_out)
    assert len(controllers) == 394, len(controllers)
    return phrases, notes_out, controllers


def write_tables(path, prefix, phrases, notes, controllers, counts):
    phrase_count, note_count, controller_count = counts
    with open(path, "w") as f:
        f.write("// Written by Tools/PhraseContent/compose_content.py; edit the tool, not this file.\n")
        f.write('#include "engine/CatalogueTables.h"\n\nnamespace vornith::onenote\n{\n')
        f.write("// seed, mood, arranger tag, major, part, length, first note, notes, first controller, controllers, 0\n")
        f.write("const std::array<AuthoredPhrase, %s> %sPhrases { {\n" % (phrase_count, prefix))
        for p in phrases:
            f.write("    { 0x%xull, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d },\n" % p)
        f.write("} };\n\n// start, length, pitch, velocity\n")
        f.write("const std::array<AuthoredNote, %s> %sNotes { {\n" % (note_count, prefix))
        for i in range(0, len(notes), 4):
            f.write("   " + "".join(" { %d, %d, %d, %d }," % n for n in notes[i:i + 4]) + "\n")
        f.write("} };\n\n// tick, kind (64 sustain pedal, 128 pitch bend), value\n")
        f.write("const std::array<AuthoredController, %s> %sControllers { {\n" % (controller_count, prefix))
        for i in range(0, len(controllers), 4):
            f.write("   " + "".join(" { %d, %d, %d }," % c for c in controllers[i:i + 4]) + "\n")
        f.write("} };\n} // namespace vornith::onenote\n")
