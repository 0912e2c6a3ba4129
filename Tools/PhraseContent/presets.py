"""The 31 artist presets: complete part sounds for the phrase engine's Chords (10), Bass (10)
and Arp (11) groups.

Each preset starts from the instrument's default values and sets the voice, filter,
envelopes and effects of a sound designed for its group. Every value is clamped into its
parameter's range and snapped to its step, read from the parameter table itself, so the
presets can never hold a value the instrument would refuse."""

import hashlib
import re

PRESET_PARAMETER_COUNT = 389

ROW = re.compile(r'\{\s*"([^"]+)",\s*([-0-9.e]+)f,\s*([-0-9.e]+)f,\s*([-0-9.e]+)f,\s*([-0-9.e]+)f\s*\}')


def read_parameter_table(path):
    rows = []
    with open(path) as f:
        for line in f:
            m = ROW.search(line)
            if m:
                rows.append((m.group(1), float(m.group(2)), float(m.group(3)), float(m.group(4)), float(m.group(5))))
    if len(rows) != 506:
        raise ValueError("expected 506 parameter rows, found %d" % len(rows))
    return rows


def snap(value, minimum, maximum, step):
    value = min(max(value, minimum), maximum)
    if step > 0:
        value = minimum + round((value - minimum) / step) * step
        value = min(max(value, minimum), maximum)
    return value


SAW, SQUARE, TRIANGLE, SINE, WIDE, NARROW = 1, 2, 0, 7, 3, 4

# Shared effect settings.
HALL = {"reverb.active": 1, "reverb.mode": 0, "reverb.mix": 32, "reverb.decay": 4.2, "reverb.size": 82}
ROOM = {"reverb.active": 1, "reverb.mode": 3, "reverb.mix": 18, "reverb.decay": 1.4, "reverb.size": 45}
PLATE = {"reverb.active": 1, "reverb.mode": 2, "reverb.mix": 24, "reverb.decay": 2.4, "reverb.size": 60}
DRY = {"reverb.active": 0, "delay.active": 0}
DOTTED = {"delay.active": 1, "delay.sync": 1, "delay.division": 2, "delay.feedback": 32, "delay.mix": 18}
CHORUS = {"mod.active": 1, "mod.type": 0, "mod.flux.range": 1, "mod.rate": 0.45, "mod.depth": 40, "mod.mix": 35}
TAPE = {"sat.active": 1, "sat.type": 0, "sat.drive": 22, "sat.mix": 100, "sat.output": -1.5}


def osc(row, wave, level, fine=0.0, octave=0, voices=1, unison=0.0, spread=0.0, pan=0.0, semitone=0):
    p = "osc%d." % row
    return {p + "type": wave, p + "level": level, p + "fine": fine, p + "octave": octave, p + "voices": voices,
            p + "unison": unison, p + "spread": spread, p + "pan": pan, p + "semitone": semitone}


def amp(a, d, s, r):
    return {"amp.attack": a, "amp.decay": d, "amp.sustain": s, "amp.release": r}


def fenv(amount, a, d, s, r):
    return {"filter.env.amount": amount, "filter.env.attack": a, "filter.env.decay": d,
            "filter.env.sustain": s, "filter.env.release": r}


def flt(freq, res, drive=0.0, mode=0):
    return {"filter.frequency": freq, "filter.resonance": res, "filter.drive": drive, "filter.mode": mode}


def merge(*parts):
    out = {}
    for p in parts:
        out.update(p)
    return out


POLY = {"voice.mode": 1}
MONO = {"voice.mode": 0}

# (name, flag word, settings). Chords 0..9: pads and keys; Bass 10..19; Arp 20..30: leads,
# plucks and arpeggio sounds.
PRESETS = [
    ("Velvet Horizon Supersaw Pad", 0x10001, merge(
        POLY, osc(1, SAW, 0.0, fine=-7, voices=1, unison=47.94, spread=35.86),
        osc(2, SAW, 1.2589254, fine=6, voices=5, unison=80.21, spread=27),
        osc(3, SAW, 0.0, fine=7, pan=51.92, voices=5, unison=87.78, spread=30.19),
        {"engine.drift": 0.687}, flt(1170.77, 0.578, 2.55), amp(0.0046, 0.22, 0.45, 0.05),
        fenv(18, 0.01, 0.6, 0.2, 0.4), HALL, CHORUS)),
    ("Dusk Choir Pad With Slow Bloom", 0x10000, merge(
        POLY, osc(1, SAW, 0.8, fine=-5, voices=3, unison=30, spread=40), osc(2, TRIANGLE, 0.7, fine=4, octave=1),
        osc(3, SINE, 0.4, octave=-1), {"engine.drift": 0.35}, flt(1800, 0.2, 1.0), amp(1.2, 1.5, 0.85, 2.4),
        fenv(22, 1.5, 2.0, 0.4, 2.0), HALL)),
    ("Glass Electric Piano Keys", 0, merge(
        POLY, osc(1, SINE, 1.0), osc(2, TRIANGLE, 0.45, octave=1, fine=3), osc(3, SINE, 0.0),
        flt(4200, 0.1), amp(0.002, 1.8, 0.25, 0.6), fenv(30, 0.002, 0.7, 0.0, 0.5), ROOM, CHORUS)),
    ("Warm Analog Poly Stab Chords", 1, merge(
        POLY, osc(1, SAW, 0.9, fine=-6), osc(2, SAW, 0.9, fine=6), osc(3, SQUARE, 0.3, octave=-1),
        {"engine.drift": 0.4}, flt(1400, 0.35, 3.0), amp(0.003, 0.45, 0.35, 0.25),
        fenv(45, 0.002, 0.35, 0.1, 0.3), PLATE)),
    ("Nightdrive Wide Saw Chord Pad", 0x10001, merge(
        POLY, osc(1, SAW, 0.9, fine=-9, voices=4, unison=55, spread=40), osc(2, SAW, 0.8, fine=9, voices=4, unison=55, spread=40),
        osc(3, SINE, 0.5, octave=-1), flt(2200, 0.25, 2.0), amp(0.08, 0.8, 0.75, 0.9),
        fenv(20, 0.05, 1.2, 0.3, 0.8), HALL, DOTTED)),
    ("Soft Felt Upright Keys", 0, merge(
        POLY, osc(1, TRIANGLE, 1.0), osc(2, SINE, 0.6, octave=1), osc(3, SINE, 0.0),
        flt(2600, 0.05), amp(0.004, 1.2, 0.15, 0.45), fenv(25, 0.003, 0.5, 0.0, 0.4), ROOM, TAPE)),
    ("Hollow Square Organ Chords", 1, merge(
        POLY, osc(1, SQUARE, 0.8), osc(2, SQUARE, 0.5, octave=1, fine=2), osc(3, SINE, 0.6, octave=-1),
        flt(3000, 0.1), amp(0.01, 0.3, 0.9, 0.12), fenv(0, 0.01, 0.2, 0.0, 0.2), CHORUS, ROOM)),
    ("Frozen Strings Ensemble Pad", 0x10000, merge(
        POLY, osc(1, SAW, 0.8, fine=-4, voices=6, unison=40, spread=45), osc(2, SAW, 0.6, fine=5, octave=1, voices=4, unison=35, spread=45),
        osc(3, TRIANGLE, 0.3), {"engine.drift": 0.5}, flt(2400, 0.1, 0.5), amp(0.6, 1.0, 0.9, 1.6),
        fenv(10, 0.6, 1.5, 0.5, 1.5), HALL, CHORUS)),
    ("Lo-Fi Dusty Tape Chord Keys", 1, merge(
        POLY, osc(1, TRIANGLE, 0.9, fine=-3), osc(2, SQUARE, 0.35, fine=3), osc(3, SINE, 0.0),
        {"engine.drift": 0.8}, flt(1600, 0.15, 4.0), amp(0.005, 0.9, 0.4, 0.4), fenv(15, 0.004, 0.6, 0.0, 0.4),
        TAPE, {"lofi.active": 1, "lofi.mix": 45, "lofi.drift": 30, "lofi.rate": 70}, ROOM)),
    ("Sunrise Brass Swell Chords", 0x10001, merge(
        POLY, osc(1, SAW, 0.95, fine=-5), osc(2, SAW, 0.9, fine=5), osc(3, WIDE, 0.35, octave=-1),
        flt(1100, 0.3, 3.5), amp(0.12, 0.6, 0.8, 0.5), fenv(55, 0.15, 0.7, 0.35, 0.5), PLATE)),

    ("Round Sub Sine Foundation Bass", 0, merge(
        MONO, osc(1, SINE, 1.2, octave=-1), osc(2, TRIANGLE, 0.3, octave=-1), osc(3, SINE, 0.0),
        flt(600, 0.05), amp(0.003, 0.3, 0.9, 0.12), fenv(10, 0.002, 0.2, 0.0, 0.1), DRY)),
    ("Growling Ladder Saw Bass", 1, merge(
        MONO, osc(1, SAW, 1.0, octave=-1), osc(2, SQUARE, 0.6, octave=-1, fine=5), osc(3, SINE, 0.6, octave=-2),
        flt(420, 0.55, 6.0), amp(0.002, 0.4, 0.7, 0.1), fenv(60, 0.002, 0.25, 0.1, 0.12),
        {"voice.glide": 12}, DRY, TAPE)),
    ("Plucked Acid Resonance Bass", 0, merge(
        MONO, osc(1, SAW, 1.1, octave=-1), osc(2, SAW, 0.0), osc(3, SINE, 0.0),
        flt(380, 0.78, 8.0), amp(0.001, 0.25, 0.4, 0.08), fenv(70, 0.001, 0.18, 0.0, 0.08),
        {"voice.glide": 20}, DRY)),
    ("Deep House Square Pluck Bass", 1, merge(
        MONO, osc(1, SQUARE, 1.0, octave=-1), osc(2, SINE, 0.7, octave=-1), osc(3, SINE, 0.0),
        flt(700, 0.3, 2.0), amp(0.002, 0.35, 0.3, 0.1), fenv(40, 0.001, 0.22, 0.0, 0.1), DRY)),
    ("Fat Detuned Analog Mono Bass", 0x10000, merge(
        MONO, osc(1, SAW, 0.9, octave=-1, fine=-8), osc(2, SAW, 0.9, octave=-1, fine=8), osc(3, SQUARE, 0.5, octave=-2),
        {"engine.drift": 0.3}, flt(650, 0.35, 5.0), amp(0.003, 0.5, 0.8, 0.12), fenv(35, 0.002, 0.4, 0.2, 0.12), DRY)),
    ("Smooth Fingered Electric Bass", 0, merge(
        MONO, osc(1, TRIANGLE, 1.1, octave=-1), osc(2, NARROW, 0.25, octave=-1), osc(3, SINE, 0.0),
        flt(900, 0.1, 1.0), amp(0.004, 0.7, 0.5, 0.15), fenv(20, 0.003, 0.3, 0.0, 0.15), ROOM)),
    ("Distorted Reese Movement Bass", 1, merge(
        MONO, osc(1, SAW, 1.0, octave=-1, fine=-14, voices=2, unison=25, spread=10), osc(2, SAW, 1.0, octave=-1, fine=14),
        osc(3, SINE, 0.8, octave=-2), flt(800, 0.25, 9.0), amp(0.01, 0.6, 0.9, 0.2), fenv(15, 0.05, 0.8, 0.5, 0.2),
        TAPE, {"sat.drive": 45}, DRY)),
    ("Soft Triangle Lullaby Bass", 0, merge(
        MONO, osc(1, TRIANGLE, 1.2, octave=-1), osc(2, SINE, 0.5, octave=-2), osc(3, SINE, 0.0),
        flt(1200, 0.0), amp(0.01, 0.8, 0.7, 0.25), fenv(0, 0.01, 0.3, 0.0, 0.2), ROOM)),
    ("Punchy Filtered Synthwave Bass", 1, merge(
        MONO, osc(1, SAW, 1.0, octave=-1), osc(2, WIDE, 0.6, octave=-1, fine=4), osc(3, SINE, 0.5, octave=-2),
        flt(550, 0.45, 4.0), amp(0.001, 0.3, 0.55, 0.09), fenv(50, 0.001, 0.16, 0.05, 0.09), DRY)),
    ("Rubber Glide Portamento Bass", 0x10001, merge(
        MONO, osc(1, SQUARE, 0.9, octave=-1), osc(2, SAW, 0.6, octave=-1, fine=-5), osc(3, SINE, 0.7, octave=-2),
        flt(500, 0.5, 3.0), amp(0.002, 0.4, 0.75, 0.14), fenv(45, 0.002, 0.3, 0.1, 0.14),
        {"voice.glide": 35}, DRY)),

    ("Bright Saw Lead With Delay", 0x10001, merge(
        MONO, osc(1, SAW, 1.0, fine=-4), osc(2, SAW, 0.8, fine=4), osc(3, SQUARE, 0.3, octave=1),
        flt(3500, 0.3, 2.0), amp(0.004, 0.3, 0.8, 0.25), fenv(25, 0.003, 0.4, 0.3, 0.25),
        {"voice.glide": 8}, DOTTED, PLATE)),
    ("Crystal Pluck Arpeggio Keys", 0, merge(
        POLY, osc(1, TRIANGLE, 1.0), osc(2, SQUARE, 0.35, octave=1), osc(3, SINE, 0.0),
        flt(2800, 0.35), amp(0.001, 0.35, 0.0, 0.3), fenv(55, 0.001, 0.2, 0.0, 0.25), DOTTED, HALL)),
    ("Vintage Square Chip Arpeggio", 1, merge(
        POLY, osc(1, SQUARE, 1.0), osc(2, NARROW, 0.4, octave=1), osc(3, SINE, 0.0),
        flt(6000, 0.05), amp(0.001, 0.2, 0.5, 0.08), fenv(0, 0.001, 0.1, 0.0, 0.1), ROOM)),
    ("Soft Flute Sine Melody Lead", 0, merge(
        MONO, osc(1, SINE, 1.1), osc(2, TRIANGLE, 0.3, octave=1), osc(3, SINE, 0.0),
        {"engine.drift": 0.25}, flt(3200, 0.05), amp(0.06, 0.4, 0.85, 0.35), fenv(10, 0.05, 0.5, 0.2, 0.3),
        {"voice.glide": 10}, HALL)),
    ("Resonant Sequencer Pluck Arp", 1, merge(
        POLY, osc(1, SAW, 1.0), osc(2, SQUARE, 0.5, fine=7), osc(3, SINE, 0.0),
        flt(900, 0.65, 3.0), amp(0.001, 0.22, 0.0, 0.15), fenv(65, 0.001, 0.15, 0.0, 0.12), DOTTED)),
    ("Wide Detuned Hook Lead", 0x10000, merge(
        MONO, osc(1, SAW, 0.9, fine=-12, voices=3, unison=40, spread=35), osc(2, SAW, 0.9, fine=12, voices=3, unison=40, spread=35),
        osc(3, SQUARE, 0.4, octave=-1), flt(4200, 0.2, 2.5), amp(0.005, 0.4, 0.8, 0.3), fenv(20, 0.004, 0.5, 0.3, 0.3),
        {"voice.glide": 15}, DOTTED, HALL)),
    ("Mellow Mallet Arpeggio Tone", 0, merge(
        POLY, osc(1, SINE, 1.0), osc(2, SINE, 0.4, octave=2), osc(3, TRIANGLE, 0.2, octave=1),
        flt(5000, 0.0), amp(0.001, 0.6, 0.0, 0.5), fenv(0, 0.001, 0.3, 0.0, 0.3), ROOM)),
    ("Screaming Sync Style Solo Lead", 1, merge(
        MONO, osc(1, SAW, 1.0), osc(2, SAW, 0.8, octave=1, fine=5), osc(3, SQUARE, 0.3),
        flt(2600, 0.6, 7.0), amp(0.003, 0.3, 0.9, 0.2), fenv(40, 0.003, 0.3, 0.2, 0.2),
        {"voice.glide": 18}, TAPE, {"sat.drive": 38}, PLATE)),
    ("Airy Whistle Pulse Lead", 0, merge(
        MONO, osc(1, NARROW, 0.9), osc(2, SINE, 0.6, octave=1), osc(3, SINE, 0.0),
        flt(3800, 0.15), amp(0.03, 0.3, 0.8, 0.4), fenv(12, 0.02, 0.4, 0.2, 0.3), {"voice.glide": 6}, HALL)),
    ("Bouncy Trance Gate Arpeggio", 0x10001, merge(
        POLY, osc(1, SAW, 0.9, fine=-6, voices=3, unison=30, spread=30), osc(2, SAW, 0.9, fine=6), osc(3, SINE, 0.0),
        flt(1800, 0.4, 2.0), amp(0.001, 0.18, 0.0, 0.12), fenv(50, 0.001, 0.14, 0.0, 0.1), DOTTED, HALL)),
    ("Dreamy Bell Arpeggio Sparkle", 0, merge(
        POLY, osc(1, SINE, 1.0), osc(2, TRIANGLE, 0.5, octave=1, semitone=7), osc(3, SINE, 0.3, octave=2),
        flt(7000, 0.0), amp(0.001, 1.2, 0.0, 0.9), fenv(0, 0.001, 0.5, 0.0, 0.5), DOTTED, HALL)),
]


def preset_values(rows, settings):
    ids = [r[0] for r in rows[:PRESET_PARAMETER_COUNT]]
    values = {r[0]: r[1] for r in rows[:PRESET_PARAMETER_COUNT]}
    for key, value in settings.items():
        if key not in values:
            raise KeyError(key)
        values[key] = value
    out = []
    for (pid, _, minimum, maximum, step) in rows[:PRESET_PARAMETER_COUNT]:
        out.append(snap(float(values[pid]), minimum, maximum, step))
    return ids, out


def float_literal(value):
    text = "%.9g" % value
    if "." not in text and "e" not in text:
        text += ".0"
    return text + "f"


def preset_id(name):
    return hashlib.sha256(("quarmelo.onenote.artist/" + name).encode("utf-8")).hexdigest()


def write_presets(path, table_path):
    rows = read_parameter_table(table_path)
    assert len(PRESETS) == 31
    with open(path, "w") as f:
        f.write("// Written by Tools/PhraseContent/compose_content.py; edit the tool, not this file.\n")
        f.write('#include "engine/ArtistPresets.h"\n\nnamespace vornith::onenote::ulvo\n{\n')
        f.write("// Values in the order of the instrument's parameters 0..388 (osc1.type .. filter3.env.source).\n")
        f.write("const std::array<PresetSound, presetCount> presets { {\n")
        for name, flags, settings in PRESETS:
            if not 22 <= len(name) <= 35:
                raise ValueError("preset name length: " + name)
            _, values = preset_values(rows, settings)
            f.write('    { "%s", "%s", 0, 1, 0x%x, { {\n' % (name, preset_id(name), flags))
            for i in range(0, len(values), 8):
                f.write("        " + " ".join(float_literal(v) + "," for v in values[i:i + 8]) + "\n")
            f.write("    } } },\n")
        f.write("} };\n} // namespace vornith::onenote::ulvo\n")
