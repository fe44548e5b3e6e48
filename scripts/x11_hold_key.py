#!/usr/bin/env python3
"""Holds a key combination on the X display the way another client does (an input method or a
window manager): a passive grab on the root window, with the NumLock and CapsLock variants,
until the process is ended. Usage: x11_hold_key.py [Ctrl+Space]. Prints "holding" once the
server has accepted the grab; exits 1 when another client holds it already."""
import ctypes
import sys
import time

MASKS = {"shift": 1, "ctrl": 4, "control": 4, "alt": 8, "win": 64, "super": 64}
LOCK, NUMLOCK = 2, 16

combo = sys.argv[1] if len(sys.argv) > 1 else "Ctrl+Space"
*mods, key = combo.split("+")
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XStringToKeysym.restype = ctypes.c_ulong
x.XStringToKeysym.argtypes = [ctypes.c_char_p]
x.XKeysymToKeycode.restype = ctypes.c_ubyte
x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong,
                       ctypes.c_int, ctypes.c_int, ctypes.c_int]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

failed = []
HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


@HANDLER
def on_error(display, event):
    failed.append(True)
    return 0


x.XSetErrorHandler(on_error)
display = x.XOpenDisplay(None)
if not display:
    sys.exit("no X display")
root = x.XDefaultRootWindow(display)
name = key.lower() if len(key) == 1 or key.lower() == "space" else key
keysym = x.XStringToKeysym(name.encode())
code = x.XKeysymToKeycode(display, keysym)
if not code:
    sys.exit("no key for " + key)
mask = sum(MASKS[m.strip().lower()] for m in mods)
for variant in (0, LOCK, NUMLOCK, LOCK | NUMLOCK):
    x.XGrabKey(display, code, mask | variant, root, 1, 1, 1)
x.XSync(display, 0)
if failed:
    print("taken", flush=True)
    sys.exit(1)
print("holding", flush=True)
while True:
    time.sleep(3600)
