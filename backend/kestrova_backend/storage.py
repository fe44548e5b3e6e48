"""Per-user data folder and crash-safe JSON files."""

import logging
import os
import tempfile
import threading
import time

from . import jsonutil

log = logging.getLogger("kestrova.storage")

TEMP_PREFIX = ".tmp-"
# A write replaces its file within milliseconds; a temporary file this old was left by a
# process killed mid-write, not by a writer still at work in another instance.
STALE_TEMP_SECONDS = 2.0


def data_dir():
    """The per-user folder for everything the backend remembers.

    Never the install folder: the install may be read-only and is replaced on update.
    """
    override = os.environ.get("KESTROVA_BACKEND_DATA", "").strip()
    if override:
        base = override
    elif os.name == "nt":
        base = os.path.join(os.environ.get("LOCALAPPDATA") or os.path.expanduser("~"),
                            "Kestrova", "backend")
    else:
        xdg = os.environ.get("XDG_DATA_HOME", "").strip()
        root = xdg if os.path.isabs(xdg) else os.path.join(os.path.expanduser("~"), ".local", "share")
        base = os.path.join(root, "kestrova-backend")
    os.makedirs(base, mode=0o700, exist_ok=True)
    return base


def atomic_write_text(path, text, mode=0o600):
    """Replace `path` whole, so a crash leaves either the old or the new content, never half."""
    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(folder, exist_ok=True)
    fd, tmp = tempfile.mkstemp(prefix=TEMP_PREFIX, dir=folder)
    try:
        with os.fdopen(fd, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
            f.flush()
            os.fsync(f.fileno())
        try:
            os.chmod(tmp, mode)
        except OSError:
            pass
        os.replace(tmp, path)
    except BaseException:
        try:
            os.unlink(tmp)
        except OSError:
            pass
        raise


def remove_stale_temp_files(folder, min_age=STALE_TEMP_SECONDS):
    """Delete what killed writes left behind in `folder`; returns how many went."""
    removed = 0
    now = time.time()
    try:
        names = os.listdir(folder)
    except OSError:
        return 0
    for name in names:
        if not name.startswith(TEMP_PREFIX):
            continue
        path = os.path.join(folder, name)
        try:
            st = os.lstat(path)
            if not os.path.isfile(path) or os.path.islink(path) or now - st.st_mtime < min_age:
                continue
            os.unlink(path)
            removed += 1
        except OSError as e:
            log.warning("cannot remove leftover %s: %s", path, e)
    if removed:
        log.info("removed %d leftover temporary file(s) in %s", removed, folder)
    return removed


class JsonStore:
    """One JSON document on disk, loaded lazily, guarded by a lock, written atomically.

    A file that cannot be parsed is moved aside instead of being overwritten, so a
    hand-edit gone wrong never silently destroys the user's data.
    """

    def __init__(self, path, default_factory):
        self.path = path
        self._default_factory = default_factory
        self._lock = threading.RLock()
        self._data = None

    def _load(self):
        if self._data is not None:
            return
        try:
            with open(self.path, "r", encoding="utf-8") as f:
                data = jsonutil.loads_lenient(f.read())
            expected = type(self._default_factory())
            if not isinstance(data, expected):
                raise ValueError("unexpected top-level type")
            self._data = data
        except FileNotFoundError:
            self._data = self._default_factory()
        except (OSError, ValueError, RecursionError):
            try:
                os.replace(self.path, self.path + ".corrupt")
            except OSError:
                pass
            self._data = self._default_factory()

    def read(self, fn):
        """Run fn(data) under the lock; fn must not keep references to data."""
        with self._lock:
            self._load()
            return fn(self._data)

    def update(self, fn):
        """Run fn(data) under the lock, then persist. fn may mutate data in place.

        If fn raises, nothing is written and the in-memory copy is reloaded from disk,
        so a rejected change leaves no trace.
        """
        with self._lock:
            self._load()
            try:
                result = fn(self._data)
                text = jsonutil.dumps(self._data)
                atomic_write_text(self.path, text)
            except BaseException:
                self._data = None
                raise
            return result
