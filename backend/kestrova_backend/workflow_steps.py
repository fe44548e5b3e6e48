"""Turning the user's input events into workflow steps, and the rules that go with them.

Standard library only: the recorder runs this in its own child process (under whichever Python
has the X library), the tests run it directly. Events come in as plain values; the caller owns
the X connection.

What becomes a step:
- a press and release of button 1, 2 or 3 at nearly one place: click (right_click for 3);
  two clicks of button 1 within DOUBLE_CLICK_SECONDS and DOUBLE_CLICK_PIXELS: one double_click;
- a press of button 1 released more than DRAG_PIXELS away: drag;
- wheel turns (buttons 4 and 5) close together: one scroll, scrollDelta > 0 meaning up;
- printable keys without Ctrl, Alt or Super: one input_text with the text typed (BackSpace takes
  back what it can); while the focused window's title or role says password, only how many keys
  were pressed is kept, never the keys;
- any other key (Return, Tab, arrows, chords with Ctrl or Alt...): key_press, `key` in the form
  xdotool reads ("ctrl+s", "Return").
Ctrl+Alt+Q ends the recording and is not a step. Events on Kestrova's own windows are not steps.
"""

import re

DOUBLE_CLICK_SECONDS = 0.4
DOUBLE_CLICK_PIXELS = 5
DRAG_PIXELS = 10
SCROLL_GAP_SECONDS = 0.8
MAX_STEPS = 500
MAX_TEXT = 2000
# The longest pause replay keeps between two steps.
MAX_DELAY = 3.0

PASSWORD_WORDS = re.compile(r"password|passwd|passphrase|密码|口令", re.IGNORECASE)
OWN_WINDOW = re.compile(r"kestrova", re.IGNORECASE)

MODIFIER_KEYS = {
    "Shift_L", "Shift_R", "Control_L", "Control_R", "Alt_L", "Alt_R", "Meta_L", "Meta_R",
    "Super_L", "Super_R", "Hyper_L", "Hyper_R", "Caps_Lock", "Num_Lock", "ISO_Level3_Shift",
    "Mode_switch", "Shift_Lock", "ISO_Next_Group",
}


def is_password_window(window):
    """Whether typing into `window` (a dict with title and role) looks like a password entry."""
    if not window:
        return False
    return bool(PASSWORD_WORDS.search(window.get("title") or "")
                or PASSWORD_WORDS.search(window.get("role") or ""))


def is_own_window(window):
    return bool(window) and bool(OWN_WINDOW.search(window.get("wclass") or ""))


def key_name(name, mods):
    """The xdotool form of a key with its modifiers, e.g. ctrl+alt+Delete."""
    order = [m for m in ("ctrl", "alt", "super", "shift") if m in mods]
    return "+".join(order + [name])


class StepBuilder:
    """Collects steps from events in the order they happen.

    `shot()` is called when a step begins and gives the path of the screenshot taken then (or
    ""). `clock` values are seconds (any origin, increasing).
    """

    def __init__(self, shot=lambda: "", screen=None):
        self._shot = shot
        # (width, height) of the screen the screenshots show, so a view can find the step's
        # point in them.
        self._screen = screen
        self.steps = []
        self._press = None       # the button press waiting for its release
        self._text = None        # the input_text step being typed
        self._scroll = None      # the scroll step being turned, and the time of its last turn
        self._last_end = None    # when the last step ended, for the pause before the next
        self.stop_requested = False

    # ------------------------------------------------------------ state

    def open_step(self):
        """Whether a step has begun that is not in `steps` yet."""
        return self._press is not None or self._text is not None

    def count(self):
        return len(self.steps) + (1 if self.open_step() else 0)

    def full(self):
        return len(self.steps) >= MAX_STEPS

    # ------------------------------------------------------------ events

    def button_press(self, button, x, y, t, window):
        if is_own_window(window):
            return
        if button in (4, 5):
            self._close_text()
            self._add_scroll(1 if button == 4 else -1, x, y, t, window)
            return
        if button not in (1, 2, 3):
            return
        self._close_text()
        self._scroll = None
        self._press = {"button": button, "x": x, "y": y, "t": t, "window": window,
                       "shot": self._shot(), "delay": self._delay(t)}

    def button_release(self, button, x, y, t):
        press = self._press
        if press is None or press["button"] != button:
            return
        self._press = None
        far = abs(x - press["x"]) > DRAG_PIXELS or abs(y - press["y"]) > DRAG_PIXELS
        step = self._window_fields(press["window"])
        step.update({"x": press["x"], "y": press["y"], "screenshotBefore": press["shot"],
                     "delay": press["delay"]})
        if button == 1 and far:
            step.update({"type": "drag", "toX": x, "toY": y})
        elif button == 3:
            step["type"] = "right_click"
        else:
            step.update({"type": "click", "button": button})
            last = self.steps[-1] if self.steps else None
            if (button == 1 and last is not None and last.get("type") == "click"
                    and last.get("button") == 1 and t - last.get("_t", -1e9) <= DOUBLE_CLICK_SECONDS
                    and abs(last["x"] - press["x"]) <= DOUBLE_CLICK_PIXELS
                    and abs(last["y"] - press["y"]) <= DOUBLE_CLICK_PIXELS):
                last["type"] = "double_click"
                last.pop("button", None)
                self._last_end = t
                return
        step["_t"] = t
        self._add(step, t)

    def key_press(self, name, char, mods, t, window):
        """`name` is the key's name without Shift ("a", "Return"), `char` what it types with the
        modifiers held (None when it types nothing), `mods` a set of ctrl/alt/super/shift."""
        if name in MODIFIER_KEYS:
            return
        if name.lower() == "q" and "ctrl" in mods and "alt" in mods:
            self.stop_requested = True
            return
        if is_own_window(window):
            return
        chord = bool({"ctrl", "alt", "super"} & set(mods))
        if char is not None and not chord and char.isprintable():
            self._type(char, t, window)
            return
        if name == "BackSpace" and not chord and self._text is not None:
            if self._text.get("masked"):
                self._text["keyCount"] += 1
                return
            if self._text["text"]:
                self._text["text"] = self._text["text"][:-1]
                return
        self._close_text()
        step = self._window_fields(window, pointer=False)
        shift = {"shift"} if "shift" in mods and (char is None or chord) else set()
        step.update({"type": "key_press", "key": key_name(name, (set(mods) - {"shift"}) | shift),
                     "screenshotBefore": self._shot(), "delay": self._delay(t)})
        self._add(step, t)

    def finish(self, t):
        """The recording ends: what is still open becomes a step (a press without its release
        is dropped: it did nothing yet)."""
        self._press = None
        self._close_text(t)
        self._scroll = None

    # ------------------------------------------------------------ helpers

    def _delay(self, t):
        if self._last_end is None:
            return 0
        return round(max(0.0, min(MAX_DELAY, t - self._last_end)), 2)

    def _type(self, char, t, window):
        if self._text is not None and self._text.get("_window_key") != _window_key(window):
            self._close_text(t)
        if self._text is None:
            step = self._window_fields(window, pointer=False)
            step.update({"type": "input_text", "text": "", "screenshotBefore": self._shot(),
                         "delay": self._delay(t), "_window_key": _window_key(window)})
            if is_password_window(window):
                step.update({"masked": True, "keyCount": 0})
            self._text = step
        if self._text.get("masked"):
            self._text["keyCount"] += 1
        elif len(self._text["text"]) < MAX_TEXT:
            self._text["text"] += char

    def _close_text(self, t=None):
        step = self._text
        self._text = None
        if step is None:
            return
        step.pop("_window_key", None)
        if step.get("masked"):
            step["text"] = ""
        elif not step["text"]:
            return
        self._add(step, t)

    def _add_scroll(self, delta, x, y, t, window):
        current = self._scroll
        if current is not None and t - current[1] <= SCROLL_GAP_SECONDS and self.steps \
                and self.steps[-1] is current[0]:
            current[0]["scrollDelta"] += delta
            self._scroll = (current[0], t)
            self._last_end = t
            return
        step = self._window_fields(window)
        step.update({"type": "scroll", "x": x, "y": y, "scrollDelta": delta,
                     "screenshotBefore": self._shot(), "delay": self._delay(t)})
        self._add(step, t)
        self._scroll = (step, t)

    def _window_fields(self, window, pointer=True):
        out = {"windowTitle": (window or {}).get("title") or ""}
        if pointer:
            out["relX"] = round(float((window or {}).get("relX") or 0), 4)
            out["relY"] = round(float((window or {}).get("relY") or 0), 4)
        return out

    def _add(self, step, t):
        if self.full():
            return
        step["id"] = "s%d" % (len(self.steps) + 1)
        if self._screen:
            step["screenWidth"], step["screenHeight"] = self._screen
        step["enabled"] = True
        if step.get("delay") is None:
            step["delay"] = 0
        self.steps.append(step)
        if t is not None:
            self._last_end = t

    def result(self):
        """The steps as they are stored: without the builder's own bookkeeping."""
        return [{k: v for k, v in s.items() if not k.startswith("_")} for s in self.steps]


def _window_key(window):
    return ((window or {}).get("title"), (window or {}).get("role"))
