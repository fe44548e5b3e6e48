"""app.search over freedesktop .desktop files."""

import os
import unittest

from tests.support import BackendProcess

ENTRIES = {
    # (folder: "home" or "system", file name): contents
    ("system", "org.example.Calculator.desktop"):
        "[Desktop Entry]\nType=Application\nName=Calculator\nName[zh_CN]=计算器\nExec=gnome-calculator %U\n"
        "Keywords=math;arithmetic;\n",
    ("system", "firefox.desktop"):
        "[Desktop Entry]\nType=Application\nName=Firefox Web Browser\nGenericName=Web Browser\nExec=firefox %u\n"
        "[Desktop Action new-window]\nName=Calculator impostor\n",
    ("system", "hidden.desktop"):
        "[Desktop Entry]\nType=Application\nName=Hidden Calculator\nNoDisplay=true\nExec=hidden\n",
    ("system", "link.desktop"):
        "[Desktop Entry]\nType=Link\nName=Calculator Link\nURL=http://x\n",
    ("system", "editor.desktop"):
        "[Desktop Entry]\nType=Application\nName=System Editor\nExec=editor\n",
    # The user's own entry with the same desktop id overrides the system one.
    ("home", "editor.desktop"):
        "[Desktop Entry]\nType=Application\nName=My Editor\nExec=myeditor\n",
    ("system", "broken.desktop"): "\x00\x01 not a desktop file",
}


class AppSearchTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.backend = BackendProcess(env={"LANG": "zh_CN.UTF-8"})
        dirs = {"home": os.path.join(cls.backend.env["XDG_DATA_HOME"], "applications"),
                "system": os.path.join(cls.backend.env["XDG_DATA_DIRS"], "applications")}
        for (where, name), text in ENTRIES.items():
            os.makedirs(dirs[where], exist_ok=True)
            with open(os.path.join(dirs[where], name), "w", encoding="utf-8") as f:
                f.write(text)
        cls.dirs = dirs
        cls.backend.start()
        cls.client = cls.backend.client()

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.backend.cleanup()

    def search(self, query, limit=10):
        r = self.client.call("app.search", {"query": query, "limit": limit})
        self.assertIs(r["ok"], True)
        return r["apps"]

    def test_search_table(self):
        calc = os.path.join(self.dirs["system"], "org.example.Calculator.desktop")
        cases = [
            ("计算", [("计算器", calc)]),
            ("calc", [("计算器", calc)]),          # English name still matches
            ("arithmetic", [("计算器", calc)]),    # keywords
            ("browser", [("Firefox Web Browser", os.path.join(self.dirs["system"], "firefox.desktop"))]),
            ("editor", [("My Editor", os.path.join(self.dirs["home"], "editor.desktop"))]),
            ("impostor", []),                      # only the [Desktop Entry] group counts
            ("hidden", []),
            ("zzz-nothing", []),
        ]
        for query, expected in cases:
            with self.subTest(query=query):
                self.assertEqual([(a["name"], a["path"]) for a in self.search(query)], expected)

    def test_limit_and_empty_query(self):
        everything = self.search("", limit=100)
        self.assertEqual(len(everything), 3)
        self.assertEqual(len(self.search("", limit=1)), 1)


if __name__ == "__main__":
    unittest.main()
