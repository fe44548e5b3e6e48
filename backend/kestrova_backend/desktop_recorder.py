"""Records the user's clicks, wheel turns and key presses on the X display, as a child process.

Run as: <python> desktop_recorder.py <screenshot folder>. It answers with one JSON line as soon as
it can record ({"ready": true}) or not ({"ready": false, "error": ...}); then, whenever the steps
change, one line {"steps": [...], "open": bool} with all steps so far ("open": a step has begun
that is not finished yet); and at the end {"done": true, "steps": [...], "hotkey": bool}. It ends
when its standard input closes (the backend stops it) or on Ctrl+Alt+Q (hotkey: true).

Events come from the X RECORD extension through python3-xlib, which lives in the system
interpreter, not necessarily the backend's; a child process also keeps a stall in the X library
away from the backend. Before each step a screenshot of the whole screen, scaled to SHOT_WIDTH
pixels wide, is saved as PNG (through Pillow, else ImageMagick's `import`).
"""

import json
import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import workflow_steps  # noqa: E402  (beside this file; the backend's package is not importable here)

SHOT_WIDTH = 480
IMPORT_TIMEOUT = 5.0

_out_lock = threading.Lock()


def _say(obj):
    with _out_lock:
        sys.stdout.write(json.dumps(obj, ensure_ascii=False) + "\n")
        sys.stdout.flush()


class Desktop:
    """What the recorder asks the X server besides the events: windows and screenshots."""

    def __init__(self, display_mod, X, XK, shots):
        self.X = X
        self.d = display_mod.Display()
        self.root = self.d.screen().root
        self.shots = shots
        self.n = 0
        self.atoms = {name: self.d.intern_atom(name) for name in
                      ("WM_STATE", "_NET_WM_NAME", "UTF8_STRING", "WM_WINDOW_ROLE")}
        self.names = {}
        for key, value in vars(XK).items():
            if key.startswith("XK_") and value not in self.names:
                self.names[value] = key[3:]
        try:
            from PIL import Image
            self.image = Image
        except ImportError:
            self.image = None

    def _prop_text(self, win, atom, kind):
        try:
            p = win.get_full_property(atom, kind)
        except Exception:
            return ""
        if not p or p.value is None:
            return ""
        value = p.value
        if isinstance(value, bytes):
            return value.decode("utf-8", "replace")
        return str(value)

    def _is_client(self, win):
        try:
            return win.get_full_property(self.atoms["WM_STATE"], self.X.AnyPropertyType) is not None
        except Exception:
            return False

    def _client_below(self, win, depth=0):
        if self._is_client(win):
            return win
        if depth > 4:
            return None
        try:
            children = win.query_tree().children
        except Exception:
            return None
        for child in reversed(children):
            found = self._client_below(child, depth + 1)
            if found is not None:
                return found
        return None

    def _client_above(self, win):
        for _ in range(20):
            if win is None or win == self.root or win.id == self.root.id:
                return None
            if self._is_client(win):
                return win
            try:
                win = win.query_tree().parent
            except Exception:
                return None
        return None

    def describe(self, win, x=None, y=None):
        if win is None:
            return {}
        title = self._prop_text(win, self.atoms["_NET_WM_NAME"], self.atoms["UTF8_STRING"])
        if not title:
            try:
                title = win.get_wm_name() or ""
            except Exception:
                title = ""
            if isinstance(title, bytes):
                title = title.decode("latin-1")
        role = self._prop_text(win, self.atoms["WM_WINDOW_ROLE"], self.X.AnyPropertyType)
        try:
            wclass = " ".join(win.get_wm_class() or ())
        except Exception:
            wclass = ""
        out = {"title": title, "role": role, "wclass": wclass}
        if x is not None:
            try:
                geo = win.get_geometry()
                inside = win.translate_coords(self.root, x, y)
                out["relX"] = inside.x / max(1, geo.width)
                out["relY"] = inside.y / max(1, geo.height)
            except Exception:
                pass
        return out

    def window_at_pointer(self, x, y):
        try:
            child = self.root.query_pointer().child
        except Exception:
            return {}
        if not child:
            return {}
        return self.describe(self._client_below(child), x, y)

    def focused_window(self):
        try:
            focus = self.d.get_input_focus().focus
        except Exception:
            return {}
        if not hasattr(focus, "query_tree"):
            return {}
        return self.describe(self._client_above(focus) or focus)

    def key(self, keycode, state):
        plain = self.d.keycode_to_keysym(keycode, 0)
        shifted = self.d.keycode_to_keysym(keycode, 1) if state & self.X.ShiftMask else plain
        name = self.names.get(plain) or ("0x%x" % plain)
        char = _char_of(shifted if shifted else plain)
        mods = set()
        if state & self.X.ShiftMask:
            mods.add("shift")
        if state & self.X.ControlMask:
            mods.add("ctrl")
        if state & self.X.Mod1Mask:
            mods.add("alt")
        if state & self.X.Mod4Mask:
            mods.add("super")
        return name, char, mods

    def shot(self):
        self.n += 1
        path = os.path.join(self.shots, "%03d.png" % self.n)
        geo = self.root.get_geometry()
        try:
            if self.image is not None:
                raw = self.root.get_image(0, 0, geo.width, geo.height, self.X.ZPixmap, 0xffffffff)
                if len(raw.data) >= geo.width * geo.height * 4:
                    img = self.image.frombytes("RGB", (geo.width, geo.height), raw.data, "raw", "BGRX")
                    height = max(1, round(geo.height * SHOT_WIDTH / geo.width))
                    img.resize((SHOT_WIDTH, height)).save(path, "PNG")
                    return path
            subprocess.run(["import", "-display", os.environ.get("DISPLAY", ""), "-window", "root",
                            "-resize", "%dx" % SHOT_WIDTH, path],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=IMPORT_TIMEOUT, check=True)
            return path
        except Exception:
            return ""


def _char_of(keysym):
    if 0x20 <= keysym <= 0x7e or 0xa0 <= keysym <= 0xff:
        return chr(keysym)
    if keysym & 0xff000000 == 0x01000000:
        return chr(keysym & 0x00ffffff)
    return None


def main(argv):
    shots = argv[1] if len(argv) > 1 else ""
    if not os.environ.get("DISPLAY"):
        _say({"ready": False, "error": "no DISPLAY"})
        return 3
    try:
        from Xlib import X, XK, display
        from Xlib.ext import record
        from Xlib.protocol import rq
    except ImportError as e:
        _say({"ready": False, "error": "no Xlib module in %s: %s" % (sys.executable, e)})
        return 3
    try:
        os.makedirs(shots, mode=0o700, exist_ok=True)
        desk = Desktop(display, X, XK, shots)
        rec = display.Display()
        ctl = display.Display()
        if not rec.has_extension("RECORD"):
            _say({"ready": False, "error": "the X server has no RECORD extension"})
            return 3
        ctx = rec.record_create_context(0, [record.AllClients], [{
            "core_requests": (0, 0), "core_replies": (0, 0),
            "ext_requests": (0, 0, 0, 0), "ext_replies": (0, 0, 0, 0),
            "delivered_events": (0, 0), "device_events": (X.KeyPress, X.ButtonRelease),
            "errors": (0, 0), "client_started": False, "client_died": False}])
    except Exception as e:
        _say({"ready": False, "error": "cannot record on %s: %s" % (os.environ.get("DISPLAY"), e)})
        return 3

    geo = desk.root.get_geometry()
    builder = workflow_steps.StepBuilder(desk.shot, (geo.width, geo.height))
    state = {"hotkey": False, "sent": None}
    stopped = threading.Event()

    def stop():
        if stopped.is_set():
            return
        stopped.set()
        try:
            ctl.record_disable_context(ctx)
            ctl.flush()
        except Exception:
            pass

    def report():
        current = (builder.count(), json.dumps(builder.steps, sort_keys=True, default=str))
        if current != state["sent"]:
            state["sent"] = current
            _say({"steps": builder.result(), "open": builder.open_step()})

    def on_event(reply):
        if stopped.is_set() or reply.category != record.FromServer or reply.client_swapped:
            return
        data = reply.data
        while data:
            event, data = rq.EventField(None).parse_binary_value(data, rec.display, None, None)
            t = event.time / 1000.0
            if event.type == X.ButtonPress:
                builder.button_press(event.detail, event.root_x, event.root_y, t,
                                     desk.window_at_pointer(event.root_x, event.root_y))
            elif event.type == X.ButtonRelease:
                builder.button_release(event.detail, event.root_x, event.root_y, t)
            elif event.type == X.KeyPress:
                name, char, mods = desk.key(event.detail, event.state)
                builder.key_press(name, char, mods, t, desk.focused_window())
                if builder.stop_requested:
                    state["hotkey"] = True
                    stop()
                    return
        report()

    def watch_stdin():
        try:
            while sys.stdin.buffer.read(1024):
                pass
        except Exception:
            pass
        stop()

    threading.Thread(target=watch_stdin, daemon=True).start()
    _say({"ready": True})
    try:
        rec.record_enable_context(ctx, on_event)
    except Exception as e:
        sys.stderr.write("recording ended: %s\n" % e)
    finally:
        try:
            rec.record_free_context(ctx)
        except Exception:
            pass
    builder.finish(time.time())
    _say({"done": True, "steps": builder.result(), "hotkey": state["hotkey"]})
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
