"""Input events to workflow steps, without a display."""

import unittest

from kestrova_backend.workflow_player import ere_exact
from kestrova_backend.workflow_steps import StepBuilder

FORM = {"title": "Form", "role": "", "wclass": "tk Tk", "relX": 0.25, "relY": 0.5}
LOGIN = {"title": "Login", "role": "password-dialog", "wclass": "tk Tk"}
OWN = {"title": "青梭", "role": "", "wclass": "kestrova_desk kestrova_desk"}


def click(b, x, y, t, button=1, window=FORM, to=None):
    b.button_press(button, x, y, t, window)
    b.button_release(button, *(to or (x, y)), t + 0.05)


def typed(b, text, t, window=FORM):
    for i, ch in enumerate(text):
        b.key_press(ch, ch, set(), t + i * 0.05, window)


class StepsFromEvents(unittest.TestCase):
    def steps(self, act):
        shots = iter("shot%d.png" % i for i in range(1, 100))
        b = StepBuilder(lambda: next(shots))
        act(b)
        b.finish(100)
        return b, b.result()

    def test_cases(self):
        cases = [
            ("click", lambda b: click(b, 10, 20, 1),
             [{"type": "click", "x": 10, "y": 20, "relX": 0.25, "relY": 0.5, "windowTitle": "Form"}]),
            ("two quick clicks are one double click",
             lambda b: (click(b, 10, 20, 1), click(b, 12, 21, 1.2)), [{"type": "double_click"}]),
            ("two slow clicks stay two",
             lambda b: (click(b, 10, 20, 1), click(b, 10, 20, 2)), [{"type": "click"}, {"type": "click"}]),
            ("right click", lambda b: click(b, 5, 5, 1, button=3), [{"type": "right_click"}]),
            ("drag", lambda b: click(b, 5, 5, 1, to=(200, 90)),
             [{"type": "drag", "x": 5, "y": 5, "toX": 200, "toY": 90}]),
            ("wheel turns close together are one scroll",
             lambda b: [b.button_press(4, 1, 1, 1 + i * 0.1, FORM) for i in range(3)],
             [{"type": "scroll", "scrollDelta": 3}]),
            ("down is negative", lambda b: b.button_press(5, 1, 1, 1, FORM), [{"type": "scroll", "scrollDelta": -1}]),
            ("typing is one input_text; BackSpace takes back",
             lambda b: (typed(b, "helo", 1), b.key_press("BackSpace", None, set(), 2, FORM), typed(b, "lo", 3)),
             [{"type": "input_text", "text": "hello"}]),
            ("shifted letters are text",
             lambda b: b.key_press("a", "A", {"shift"}, 1, FORM), [{"type": "input_text", "text": "A"}]),
            ("a chord is a key press",
             lambda b: (typed(b, "ab", 1), b.key_press("s", "s", {"ctrl"}, 2, FORM)),
             [{"type": "input_text", "text": "ab"}, {"type": "key_press", "key": "ctrl+s"}]),
            ("Return is a key press", lambda b: b.key_press("Return", "\r", set(), 1, FORM),
             [{"type": "key_press", "key": "Return"}]),
            ("shift+Tab keeps its shift", lambda b: b.key_press("Tab", None, {"shift"}, 1, FORM),
             [{"type": "key_press", "key": "shift+Tab"}]),
            ("modifier keys alone are nothing", lambda b: b.key_press("Control_L", None, set(), 1, FORM), []),
            ("a password window keeps the count, not the keys", lambda b: typed(b, "s3cret", 1, LOGIN),
             [{"type": "input_text", "text": "", "masked": True, "keyCount": 6}]),
            ("Kestrova's own windows are left out",
             lambda b: (click(b, 1, 1, 1, window=OWN), typed(b, "x", 2, OWN)), []),
            ("a press without its release did nothing", lambda b: b.button_press(1, 1, 1, 1, FORM), []),
        ]
        for name, act, expected in cases:
            with self.subTest(name):
                _, steps = self.steps(act)
                self.assertEqual(len(steps), len(expected), steps)
                for step, want in zip(steps, expected):
                    for key, value in want.items():
                        self.assertEqual(step.get(key), value, (key, step))
                for i, step in enumerate(steps, 1):
                    self.assertEqual(step["id"], "s%d" % i)
                    self.assertTrue(step["enabled"])
                    self.assertTrue(step["screenshotBefore"].startswith("shot"))
                    self.assertFalse(any(k.startswith("_") for k in step))

    def test_ctrl_alt_q_asks_to_stop_and_is_no_step(self):
        b, steps = self.steps(lambda b: (typed(b, "hi", 1), b.key_press("q", "q", {"ctrl", "alt"}, 2, FORM)))
        self.assertTrue(b.stop_requested)
        self.assertEqual([s["type"] for s in steps], ["input_text"])

    def test_a_step_being_typed_counts_before_it_ends(self):
        b = StepBuilder()
        typed(b, "ab", 1)
        self.assertEqual((len(b.steps), b.count(), b.open_step()), (0, 1, True))

    def test_window_titles_are_matched_exactly_by_xdotool(self):
        self.assertEqual(ere_exact("a.b (1)*"), r"^a\.b \(1\)\*$")
        self.assertEqual(ere_exact("密码"), "^密码$")


if __name__ == "__main__":
    unittest.main()
