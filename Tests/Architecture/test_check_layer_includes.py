#!/usr/bin/env python3
"""The layer check names every kind of wrong include in a small tree made for it."""

import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_layer_includes  # noqa: E402

FIXTURE = pathlib.Path(__file__).resolve().parent / "fixture"


class LayerCheck(unittest.TestCase):
    def test_names_each_wrong_include_and_nothing_else(self):
        problems, checked = check_layer_includes.wrong_includes(FIXTURE)
        self.assertEqual(checked, 5)
        self.assertEqual(sorted(problems), sorted([
            "Source/DSP/Framework.h: the DSP layer is plain C++ but includes <juce_core/juce_core.h>",
            'Source/DSP/Framework.h: the DSP layer may not include "Plugin/Host.h" (Plugin)',
            'Source/State/ReachesUp.h: the State layer may not include "Plugin/Host.h" (Plugin)',
            'Source/State/ReachesUp.h: "State/Missing.h" names no file',
            "Source/Stray/Orphan.h: lies in a folder that belongs to no layer",
        ]))

    def test_a_failing_tree_gives_a_failing_exit(self):
        self.assertEqual(check_layer_includes.main(FIXTURE), 1)


if __name__ == "__main__":
    unittest.main()
