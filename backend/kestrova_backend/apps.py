"""Installed applications, read from freedesktop .desktop files."""

import locale
import os
import threading
import time

_CACHE_SECONDS = 10.0
_MAX_FILES = 5000


def application_dirs():
    home = os.environ.get("XDG_DATA_HOME", "").strip()
    if not os.path.isabs(home):
        home = os.path.join(os.path.expanduser("~"), ".local", "share")
    dirs = os.environ.get("XDG_DATA_DIRS", "").strip() or "/usr/local/share:/usr/share"
    out = []
    for base in [home] + [d for d in dirs.split(":") if os.path.isabs(d)]:
        path = os.path.join(base, "applications")
        if path not in out:
            out.append(path)
    return out


def _locale_keys():
    lang = os.environ.get("LANGUAGE") or os.environ.get("LC_ALL") or os.environ.get("LANG") or ""
    if not lang:
        try:
            lang = locale.getlocale()[0] or ""
        except ValueError:
            lang = ""
    lang = lang.split(":")[0].split(".")[0]
    keys = []
    if lang and lang not in ("C", "POSIX"):
        keys.append(lang)
        if "_" in lang:
            keys.append(lang.split("_")[0])
    # The product speaks Chinese first; a Chinese name is better than the English one.
    for extra in ("zh_CN", "zh"):
        if extra not in keys:
            keys.append(extra)
    return keys


def parse_desktop_file(path, locale_keys):
    """Return the [Desktop Entry] group as a dict, or None when it is not a launchable app."""
    try:
        with open(path, "r", encoding="utf-8", errors="replace") as f:
            lines = f.read(256 * 1024).splitlines()
    except OSError:
        return None
    entry = {}
    in_group = False
    for line in lines:
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("["):
            if in_group:
                break
            in_group = line == "[Desktop Entry]"
            continue
        if in_group and "=" in line:
            key, value = line.split("=", 1)
            entry[key.strip()] = value.strip()
    if entry.get("Type", "Application") != "Application":
        return None
    if entry.get("NoDisplay", "").lower() == "true" or entry.get("Hidden", "").lower() == "true":
        return None
    name = next((entry["Name[%s]" % k] for k in locale_keys if "Name[%s]" % k in entry), entry.get("Name"))
    if not name:
        return None
    generic = next((entry["GenericName[%s]" % k] for k in locale_keys if "GenericName[%s]" % k in entry),
                   entry.get("GenericName", ""))
    keywords = entry.get("Keywords", "")
    for k in locale_keys:
        keywords += ";" + entry.get("Keywords[%s]" % k, "")
    exec_line = entry.get("Exec", "")
    program = os.path.basename(exec_line.split()[0]) if exec_line.split() else ""
    return {
        "name": name,
        "path": path,
        "generic_name": generic,
        "english_name": entry.get("Name", name),
        "exec": program,
        "icon": entry.get("Icon", ""),
        "_keywords": [k for k in keywords.split(";") if k],
    }


class AppIndex:
    def __init__(self):
        self._lock = threading.Lock()
        self._apps = []
        self._loaded_at = 0.0
        self._signature = None

    def _scan(self):
        keys = _locale_keys()
        seen_ids = set()
        apps = []
        count = 0
        for folder in application_dirs():
            for dirpath, dirnames, filenames in os.walk(folder):
                dirnames.sort()
                for fn in sorted(filenames):
                    if not fn.endswith(".desktop"):
                        continue
                    count += 1
                    if count > _MAX_FILES:
                        return apps
                    full = os.path.join(dirpath, fn)
                    # The first folder wins for a desktop id: the user's own entries shadow the system's.
                    desktop_id = os.path.relpath(full, folder).replace(os.sep, "-")
                    if desktop_id in seen_ids:
                        continue
                    seen_ids.add(desktop_id)
                    app = parse_desktop_file(full, keys)
                    if app:
                        apps.append(app)
        return apps

    def apps(self):
        signature = tuple(application_dirs())
        with self._lock:
            stale = time.monotonic() - self._loaded_at > _CACHE_SECONDS
            if stale or signature != self._signature:
                self._apps = self._scan()
                self._loaded_at = time.monotonic()
                self._signature = signature
            return list(self._apps)

    def search(self, query, limit):
        q = query.strip().casefold()
        results = []
        for app in self.apps():
            fields = [app["name"], app["english_name"], app["generic_name"], app["exec"]] + app["_keywords"]
            folded = [f.casefold() for f in fields if f]
            if not q:
                rank = 3
            elif folded[0] == q or app["english_name"].casefold() == q:
                rank = 0
            elif any(f.startswith(q) for f in folded[:2]):
                rank = 1
            elif any(q in f for f in folded):
                rank = 2
            else:
                continue
            results.append((rank, app["name"].casefold(), app))
        results.sort(key=lambda r: (r[0], r[1]))
        return [{k: v for k, v in app.items() if not k.startswith("_")} for _, _, app in results[:limit]]
