#!/usr/bin/env python3
"""Splits a callgrind profile of plugin_block_instructions into the voices and
effects (the sound engine's own rendering) and the processor's own work around
them, per block. Usage: block_instructions.py <callgrind.out> <blocks> [smallest node shown, instructions per block]"""

import re
import sys
from collections import defaultdict

# Entry points of the sound engine the processor calls once it has prepared
# everything: the voices' rendering, the racks, the master stages.
ENGINE = [
    ("voices", re.compile(r"ZedudeZ1Voice::render(Batch|EffectGroupsBatch|Block|Sample)\b")),
    ("effects", re.compile(r"EffectsRack::process")),
    ("master", re.compile(r"(WearColour::process|MasterGain::process|StereoPeakLimiter::process|MasterOutputGuard::process)")),
]
ROOT = re.compile(r"VornithAudioProcessor::processBlock\(")


def parse(path):
    names = {}
    self_cost = defaultdict(int)
    edges = defaultdict(int)
    fn = None
    pending_call = None

    def name_of(token):
        m = re.match(r"\((\d+)\)(?:\s+(.*))?", token)
        if not m:
            return token
        if m.group(2):
            names[m.group(1)] = m.group(2)
        return names.get(m.group(1), token)

    with open(path, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("fn="):
                fn = name_of(line[3:])
            elif line.startswith("cfn="):
                callee = name_of(line[4:])
            elif line.startswith("calls="):
                pending_call = callee
            elif line and (line[0].isdigit() or line[0] in "+-*"):
                parts = line.split()
                cost = int(parts[1]) if len(parts) > 1 else 0
                if pending_call is not None:
                    edges[(fn, pending_call)] += cost
                    pending_call = None
                else:
                    self_cost[fn] += cost
    return self_cost, edges


def main():
    path, blocks = sys.argv[1], int(sys.argv[2])
    threshold = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
    max_depth = 6
    self_cost, edges = parse(path)

    def engine_kind(name):
        for kind, pattern in ENGINE:
            if pattern.search(name):
                return kind
        return None

    total = sum(c for (caller, callee), c in edges.items() if ROOT.search(callee) and not ROOT.search(caller))
    engine = defaultdict(int)
    for (caller, callee), cost in edges.items():
        kind = engine_kind(callee)
        if kind and not engine_kind(caller):
            engine[kind] += cost
    own = total - sum(engine.values())

    print(f"instructions per block: {total / blocks:,.0f}")
    for kind, _ in ENGINE:
        print(f"  {kind:8s} {engine[kind] / blocks:12,.0f}  ({100.0 * engine[kind] / max(total, 1):5.2f}%)")
    print(f"  {'own':8s} {own / blocks:12,.0f}  ({100.0 * own / max(total, 1):5.2f}%)  the processor's own work")

    # Where the processor's own work goes: the call tree below processBlock
    # with inclusive instructions per block, the engine's entry points as leaves.
    children = defaultdict(list)
    for (caller, callee), cost in edges.items():
        children[caller].append((callee, cost))

    def walk(name, depth, path):
        for callee, cost in sorted(children[name], key=lambda kv: -kv[1]):
            per_block = cost / blocks
            if per_block < threshold or callee in path:
                continue
            kind = engine_kind(callee)
            label = f"[{kind}] " if kind else ""
            print(f"{'  ' * depth}{per_block:12,.0f}  {label}{short(callee)}")
            if not kind and depth < max_depth:
                walk(callee, depth + 1, path | {callee})

    print(f"\ncall tree below processBlock (instructions per block, at least {threshold:,}):")
    for root in [n for n in self_cost if ROOT.search(n)]:
        walk(root, 0, {root})


def short(name):
    """A function name without its argument list, for reading."""
    depth = 0
    for i, ch in enumerate(name):
        if ch == "(" and depth == 0 and i > 0 and not name[:i].endswith("operator"):
            return name[:i]
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth -= 1
    return name

if __name__ == "__main__":
    main()
