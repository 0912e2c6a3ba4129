"""Musical building blocks of the phrase composer: a seeded random source, the natural
minor key, chord colours, harmonic rhythms, voice-led chord performances and pattern lines.

Everything here is deterministic: the same composer seed always writes the same tables.
All pitches are semitones relative to the tonic of a natural minor key (0 = tonic)."""

MASK64 = (1 << 64) - 1
SCALE_STEPS = [0, 2, 3, 5, 7, 8, 10]
TICKS_PER_BAR = 3840


class Rand:
    """SplitMix64, so the composer does not depend on the host language's generator."""

    def __init__(self, seed):
        self.state = seed & MASK64

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK64
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK64
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK64
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n

    def choice(self, items):
        return items[self.below(len(items))]

    def chance(self, p):
        return (self.next() >> 11) / float(1 << 53) < p

    def fork(self, salt):
        return Rand(self.next() ^ (salt * 0x9E3779B97F4A7C15 & MASK64))


def degree_pitch(d):
    return 12 * (d // 7) + SCALE_STEPS[d % 7]


def root_of(degree):
    return degree_pitch(degree) % 12


def mask_of(pcs):
    m = 0
    for p in pcs:
        m |= 1 << (p % 12)
    return m


def classes(mask):
    return [p for p in range(12) if (mask >> p) & 1]


def step_above(degree, steps):
    """Semitones from a degree up to the degree steps above it."""
    return degree_pitch(degree + steps) - degree_pitch(degree)


def chord_classes(degree, colour):
    """Pitch classes of a diatonic chord on a degree with a colour. Colours that would put a
    minor ninth, a tritone fourth, a half-step second or a diminished fifth under a
    suspension on the degree fall back to the triad."""
    d = degree
    harsh = {
        "add9": step_above(d, 1) != 2, "ninth": step_above(d, 1) != 2,
        "sus2": step_above(d, 1) != 2 or step_above(d, 4) != 7,
        "sus4": step_above(d, 3) != 5 or step_above(d, 4) != 7, "power": step_above(d, 4) != 7,
    }
    if harsh.get(colour, False):
        colour = "triad"
    if colour == "triad":
        steps = [d, d + 2, d + 4]
    elif colour == "seventh":
        steps = [d, d + 2, d + 4, d + 6]
    elif colour == "add9":
        steps = [d, d + 1, d + 2, d + 4]
    elif colour == "sus2":
        steps = [d, d + 1, d + 4]
    elif colour == "sus4":
        steps = [d, d + 3, d + 4]
    elif colour == "power":
        steps = [d, d + 4]
    elif colour == "ninth":
        steps = [d, d + 2, d + 4, d + 6, d + 8]
    else:
        raise ValueError(colour)
    return sorted({degree_pitch(s) % 12 for s in steps})


# Progressions in degrees of the natural minor; each reads as a four-chord loop.
PROGRESSIONS = {
    "dark": [[0, 5, 6, 0], [0, 3, 0, 5], [0, 5, 3, 4], [0, 6, 5, 6], [0, 0, 5, 3], [0, 1, 5, 0]],
    "anthemic": [[5, 2, 6, 0], [0, 5, 2, 6], [5, 6, 0, 0], [3, 5, 6, 0], [5, 2, 6, 3]],
    "emotional": [[3, 5, 0, 2], [5, 3, 0, 4], [0, 2, 5, 3], [3, 6, 2, 5], [0, 5, 3, 6], [5, 6, 2, 0]],
    "wavy": [[0, 6, 5, 6], [5, 4, 0, 0], [0, 2, 3, 6], [3, 2, 0, 6], [0, 4, 5, 4]],
    "smooth": [[0, 3, 6, 2], [5, 3, 2, 0], [3, 4, 0, 5], [0, 6, 3, 5], [2, 5, 3, 0]],
    "experimental": [[0, 1, 0, 6], [0, 5, 1, 4], [0, 6, 0, 3], [5, 1, 0, 0], [0, 3, 1, 5]],
}

COLOURS = {
    "dark": ["triad", "triad", "power", "sus4"],
    "anthemic": ["triad", "triad", "add9", "sus2"],
    "emotional": ["seventh", "triad", "add9", "seventh"],
    "wavy": ["add9", "seventh", "sus2", "triad"],
    "smooth": ["seventh", "seventh", "ninth", "add9"],
    "experimental": ["sus2", "power", "sus4", "seventh"],
}

MOOD_FLAVOURS = ["dark", "anthemic", "emotional", "wavy", "smooth", "experimental"]


def split_lengths(bars, count, rand):
    """Cell lengths (multiples of 960) that tile the bars: start from whole bars or
    pairs of bars, then halve the longest cells until there are count cells."""
    total = bars * TICKS_PER_BAR
    if count <= bars // 2 and bars % 2 == 0:
        lengths = [2 * TICKS_PER_BAR] * (bars // 2)
    else:
        lengths = [TICKS_PER_BAR] * bars
    while len(lengths) > count:
        # Merge the shortest neighbouring pair.
        best = min(range(len(lengths) - 1), key=lambda i: (lengths[i] + lengths[i + 1], i))
        lengths[best:best + 2] = [lengths[best] + lengths[best + 1]]
    while len(lengths) < count:
        candidates = [i for i, l in enumerate(lengths) if l >= 1920 and (l // 2) % 960 == 0]
        if not candidates:
            break
        longest = max(lengths[i] for i in candidates)
        pick = [i for i in candidates if lengths[i] == longest]
        i = pick[rand.below(len(pick))] if len(pick) > 1 else pick[0]
        half = lengths[i] // 2
        lengths[i:i + 1] = [half, half]
    assert sum(lengths) == total
    return lengths


def make_cells(bars, degrees, colours, lengths):
    """Cells (start, length, degree, mask, root) for a chord sequence."""
    cells = []
    start = 0
    for i, length in enumerate(lengths):
        d = degrees[i % len(degrees)]
        colour = colours[i % len(colours)]
        pcs = chord_classes(d, colour)
        cells.append((start, length, d, mask_of(pcs), root_of(d)))
        start += length
    assert start == bars * TICKS_PER_BAR
    return cells


def progression_cells(bars, count, flavour, rand):
    progression = rand.choice(PROGRESSIONS[flavour])
    if count > 4 and rand.chance(0.5):
        second = rand.choice(PROGRESSIONS[flavour])
        progression = progression + second
    colours = [rand.choice(COLOURS[flavour]) for _ in range(4)]
    lengths = split_lengths(bars, count, rand)
    degrees = []
    for i in range(len(lengths)):
        degrees.append(progression[i % len(progression)])
    # Avoid the same chord twice in a row: recolour the repeat.
    cells = []
    start = 0
    previous = None
    for i, length in enumerate(lengths):
        d = degrees[i]
        colour = colours[i % len(colours)]
        pcs = chord_classes(d, colour)
        if previous is not None and previous == (d, tuple(pcs)):
            colour = "sus2" if colour != "sus2" else "seventh"
            pcs = chord_classes(d, colour)
        previous = (d, tuple(pcs))
        cells.append((start, length, d, mask_of(pcs), root_of(d)))
        start += length
    return cells


def upper_voicing(pcs, previous, low, high):
    """The voicing of the chord's classes closest to the previous voicing, inside low..high."""
    n = len(pcs)
    candidates = []
    for rotation in range(n):
        ordered = pcs[rotation:] + pcs[:rotation]
        for base in range((low // 12 - 1) * 12, high + 1, 12):
            notes = []
            last = None
            for p in ordered:
                pitch = base + p
                while last is not None and pitch <= last:
                    pitch += 12
                notes.append(pitch)
                last = pitch
            if notes[0] >= low and notes[-1] <= high and notes[-1] - notes[0] <= 16:
                candidates.append(notes)
    if not candidates:
        raise ValueError("no voicing")

    def cost(notes):
        if not previous:
            centre = sum(notes) / len(notes)
            return abs(centre - (low + high) / 2.0)
        return sum(min(abs(p - q) for q in previous) for p in notes) + 0.1 * abs(notes[-1] - previous[-1])

    return min(candidates, key=lambda notes: (cost(notes), notes))


CHORD_RHYTHMS = {
    # Hits inside one bar: (offset, length); a cell repeats its bar figure.
    "hold": None,
    "halves": [(0, 1800), (1920, 1800)],
    "pulse": [(0, 820), (960, 820), (1920, 820), (2880, 820)],
    "push": [(0, 1320), (1440, 1320), (2880, 840)],
    "stab": [(0, 600), (1440, 360), (2400, 1200)],
    "swell": [(0, 2760), (2880, 840)],
}


def chord_performance(cells, rhythm, rand, low=-7, high=17, bass=True, limit=128, velocity=(78, 104)):
    """Notes (start, length, pitch, velocity) of a chord part over the cells, voice-led."""
    notes = []
    previous = None
    for (start, length, degree, mask, root) in cells:
        pcs = classes(mask)
        upper = upper_voicing(pcs, previous, low, high)
        previous = upper
        figure = CHORD_RHYTHMS[rhythm]
        if figure is None:
            hits = [(0, length)]
        else:
            hits = []
            for bar in range(0, length, TICKS_PER_BAR):
                for off, hit_len in figure:
                    if bar + off < length:
                        hits.append((bar + off, min(hit_len, length - bar - off)))
        for h, (off, hit_len) in enumerate(hits):
            accent = velocity[1] if h == 0 else velocity[0] + rand.below(max(1, velocity[1] - velocity[0]))
            for p in upper:
                notes.append((start + off, hit_len, p, max(1, min(127, accent - rand.below(8)))))
        if bass:
            notes.append((start, length, root - 24, velocity[1]))
    notes.sort(key=lambda n: (n[0], n[2]))
    if len(notes) > limit:
        return None
    return notes


def pattern_line(cells, bars, style, step, rand, low=0, high=24, limit=90, density=0.8):
    """A pattern line over the cells: an arpeggio, a melody or held overlapping voices."""
    total = bars * TICKS_PER_BAR
    notes = []

    def cell_at(t):
        found = cells[0]
        for c in cells:
            if c[0] <= t:
                found = c
        return found

    def chord_tones(t):
        _, _, _, mask, _ = cell_at(t)
        return [p for p in range(low, high + 1) if (mask >> (p % 12)) & 1]

    def scale_tones():
        return [p for p in range(low, high + 1) if (p % 12) in SCALE_STEPS]

    if style == "arp":
        shapes = [[0, 1, 2, 3], [3, 2, 1, 0], [0, 2, 1, 3], [0, 1, 2, 1], [0, 2, 3, 2]]
        shape = rand.choice(shapes)
        gate = rand.choice([0.5, 0.7, 0.9])
        t = 0
        i = 0
        while t < total:
            tones = chord_tones(t)
            mid = len(tones) // 2
            window = tones[max(0, mid - 2): max(0, mid - 2) + 4] or tones
            idx = shape[i % len(shape)] % len(window)
            if rand.chance(density) or t % TICKS_PER_BAR == 0:
                notes.append((t, max(40, int(step * gate)), window[idx], 96 if t % 960 == 0 else 70 + rand.below(16)))
            t += step
            i += 1
    elif style == "melody":
        rhythms = [[480, 480, 960, 480, 480, 960], [720, 240, 480, 480, 960, 960], [240, 240, 480, 960, 480, 1440],
                   [960, 480, 480, 1440, 480], [480, 240, 240, 480, 480, 1920]]
        motif = rand.choice(rhythms)
        tones = scale_tones()
        position = len(tones) // 2
        t = 0
        k = 0
        while t < total:
            length = motif[k % len(motif)]
            if t + length > total:
                length = total - t
            strong = t % 960 == 0
            if strong:
                chord = chord_tones(t)
                target = tones[position]
                nearest = min(chord, key=lambda p: (abs(p - target), p))
                position = tones.index(nearest) if nearest in tones else position
            else:
                position = max(0, min(len(tones) - 1, position + rand.choice([-1, 1, 1, -2, 2])))
            if not (k % len(motif) == len(motif) - 1 and rand.chance(0.3)):
                notes.append((t, max(60, int(length * 0.85)), tones[position], 100 if strong else 76 + rand.below(12)))
            t += length
            k += 1
    elif style == "held":
        # Two voices: a long upper line and a shorter answering voice that overlaps it.
        t = 0
        while t < total:
            tones = chord_tones(t)
            top = tones[-1 - rand.below(min(2, len(tones)))]
            span = min(1920, total - t)
            notes.append((t, span - 120, top, 92))
            inner = [p for p in tones if p < top - 2]
            if inner and span >= 960:
                a = rand.choice(inner)
                notes.append((t + 480, min(720, span - 600), a, 70))
            t += span
    else:
        raise ValueError(style)
    notes = [n for n in notes if n[0] < total]
    notes = [(s, min(l, total - s), p, v) for (s, l, p, v) in notes]
    # Same pitch may not sound twice at once: shorten the earlier note.
    notes.sort(key=lambda n: (n[0], n[2]))
    cleaned = []
    for n in notes:
        s, l, p, v = n
        if any(c[0] == s and c[2] == p for c in cleaned):
            continue
        for j, (s2, l2, p2, v2) in enumerate(cleaned):
            if p2 == p and s2 + l2 > s:
                cleaned[j] = (s2, s - s2, p2, v2)
        cleaned.append(n)
    if len(cleaned) > limit:
        cleaned = cleaned[:limit]
    return cleaned
