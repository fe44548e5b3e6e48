"""The knowledge base: entries the user adds (text or documents), searched by BM25.

Entries live in knowledge.json (the list the other methods already share); the search
index is derived from it in knowledge.sqlite (SQLite FTS5) and healed from the entries on
every search, so an entry added, deleted or cleared by any method is found or forgotten
without the index having to be told.

Chinese has no spaces between words, so text is cut into tokens before it reaches FTS5:
every Han character and every pair of neighbouring Han characters is a token, and Latin
words and numbers are tokens of their own, lower-cased. Queries are cut the same way.
"""

import os
import re
import shutil
import sqlite3
import subprocess
import threading
import uuid
import zipfile
import xml.etree.ElementTree as ET

CHUNK_CHARS = 800
MAX_FILE_BYTES = 20 * 1024 * 1024
MAX_TEXT_CHARS = 100000
PDF_SECONDS = 30
FILE_TYPES = (".txt", ".md", ".pdf", ".docx")

_HAN = re.compile(r"[\u3400-\u9fff\uf900-\ufaff]+")
_WORD = re.compile(r"[0-9a-z\u00c0-\u024f]+")
_DOCX_NS = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


class KnowledgeError(Exception):
    """A document that cannot be added, with the reason the user reads."""


# ---------------------------------------------------------------- tokens

def tokens(text):
    out = []
    lowered = text.lower()
    for run in _HAN.findall(lowered):
        out.extend(run)
        out.extend(run[i:i + 2] for i in range(len(run) - 1))
    out.extend(_WORD.findall(lowered))
    return out


def chunks(text, size=CHUNK_CHARS):
    """Pieces of about `size` characters, cut at paragraph ends where there is one."""
    text = text.strip()
    pieces = []
    while len(text) > size:
        cut = text.rfind("\n", size // 2, size)
        if cut <= 0:
            cut = size
        pieces.append(text[:cut].strip())
        text = text[cut:].strip()
    if text:
        pieces.append(text)
    return [p for p in pieces if p]


# ---------------------------------------------------------------- documents

def _read_text_file(path):
    with open(path, "rb") as f:
        raw = f.read(MAX_FILE_BYTES + 1)
    for encoding in ("utf-8-sig", "gb18030"):
        try:
            return raw.decode(encoding)
        except UnicodeDecodeError:
            continue
    return raw.decode("utf-8", errors="replace")


def _read_docx(path):
    try:
        with zipfile.ZipFile(path) as z:
            info = z.getinfo("word/document.xml")
            if info.file_size > MAX_FILE_BYTES * 5:
                raise KnowledgeError("Word 文档内容过大")
            root = ET.fromstring(z.read(info))
    except KeyError:
        raise KnowledgeError("不是有效的 Word 文档：缺少正文")
    except (zipfile.BadZipFile, ET.ParseError, OSError) as e:
        raise KnowledgeError("无法读取 Word 文档：%s" % e)
    paragraphs = []
    for p in root.iter(_DOCX_NS + "p"):
        parts = []
        for node in p.iter():
            if node.tag == _DOCX_NS + "t" and node.text:
                parts.append(node.text)
            elif node.tag == _DOCX_NS + "tab":
                parts.append("\t")
        paragraphs.append("".join(parts))
    return "\n".join(paragraphs)


def _read_pdf(path):
    program = shutil.which("pdftotext")
    if program is None:
        raise KnowledgeError("无法读取 PDF：本机没有 pdftotext（poppler-utils），请安装后再试")
    try:
        done = subprocess.run([program, "-enc", "UTF-8", "-q", "--", path, "-"],
                              capture_output=True, timeout=PDF_SECONDS, check=False)
    except subprocess.TimeoutExpired:
        raise KnowledgeError("读取 PDF 超时（%d 秒）" % PDF_SECONDS)
    except OSError as e:
        raise KnowledgeError("无法读取 PDF：%s" % e)
    if done.returncode != 0:
        reason = done.stderr.decode("utf-8", errors="replace").strip() or "pdftotext 返回 %d" % done.returncode
        raise KnowledgeError("无法读取 PDF：%s" % reason[:300])
    return done.stdout.decode("utf-8", errors="replace")


def read_document(path):
    """The text of a .txt, .md, .pdf or .docx file at `path` (already checked by the caller)."""
    ext = os.path.splitext(path)[1].lower()
    if ext not in FILE_TYPES:
        raise KnowledgeError("不支持的文件类型：%s（支持 %s）" % (ext or "无扩展名", "、".join(FILE_TYPES)))
    if not os.path.isfile(path):
        raise KnowledgeError("文件不存在：%s" % path)
    size = os.path.getsize(path)
    if size > MAX_FILE_BYTES:
        raise KnowledgeError("文件过大（最多 %d MB）" % (MAX_FILE_BYTES // (1024 * 1024)))
    try:
        if ext == ".docx":
            text = _read_docx(path)
        elif ext == ".pdf":
            text = _read_pdf(path)
        else:
            text = _read_text_file(path)
    except OSError as e:
        raise KnowledgeError("无法读取文件：%s" % e)
    text = text.replace("\x00", "").strip()
    if not text:
        raise KnowledgeError("文件里没有可读的文字：%s" % os.path.basename(path))
    return text[:MAX_TEXT_CHARS]


def entry_for(title, content, source=""):
    entry = {"id": uuid.uuid4().hex, "title": title or content[:30], "content": content}
    if source:
        entry["source"] = source
    return entry


# ---------------------------------------------------------------- index

class KnowledgeIndex:
    """BM25 over the entries' chunks, kept in an FTS5 table beside the entries."""

    def __init__(self, path):
        self.path = path
        self._lock = threading.Lock()
        self._db = None

    def _open(self):
        if self._db is None:
            db = sqlite3.connect(self.path, check_same_thread=False)
            try:
                db.execute("CREATE VIRTUAL TABLE IF NOT EXISTS chunks USING fts5("
                           "entry_id UNINDEXED, seq UNINDEXED, body UNINDEXED, tokens)")
            except sqlite3.DatabaseError:
                # A damaged index is only derived data: start it again from the entries.
                db.close()
                os.replace(self.path, self.path + ".corrupt")
                db = sqlite3.connect(self.path, check_same_thread=False)
                db.execute("CREATE VIRTUAL TABLE chunks USING fts5("
                           "entry_id UNINDEXED, seq UNINDEXED, body UNINDEXED, tokens)")
            self._db = db
        return self._db

    def close(self):
        with self._lock:
            if self._db is not None:
                self._db.close()
                self._db = None

    def _sync(self, db, entries):
        wanted = {e["id"]: e for e in entries if isinstance(e, dict) and isinstance(e.get("id"), str)}
        indexed = {row[0] for row in db.execute("SELECT DISTINCT entry_id FROM chunks")}
        for gone in indexed - set(wanted):
            db.execute("DELETE FROM chunks WHERE entry_id = ?", (gone,))
        for entry_id in set(wanted) - indexed:
            entry = wanted[entry_id]
            title = entry.get("title") if isinstance(entry.get("title"), str) else ""
            content = entry.get("content") if isinstance(entry.get("content"), str) else ""
            for seq, body in enumerate(chunks(content) or [title]):
                text = title + "\n" + body
                db.execute("INSERT INTO chunks (entry_id, seq, body, tokens) VALUES (?, ?, ?, ?)",
                           (entry_id, seq, body, " ".join(tokens(text))))
        db.commit()

    def search(self, entries, query, limit):
        """The best chunks for `query`, best first: (entry_id, seq, body, score)."""
        terms = sorted(set(tokens(query)))
        if not terms:
            return []
        match = " OR ".join('"%s"' % t.replace('"', '""') for t in terms)
        with self._lock:
            db = self._open()
            self._sync(db, entries)
            rows = db.execute("SELECT entry_id, seq, body, bm25(chunks) AS score FROM chunks "
                              "WHERE chunks MATCH ? ORDER BY score LIMIT ?", (match, limit)).fetchall()
        # bm25() is lower for better matches; hand out a score that grows with relevance.
        return [(entry_id, int(seq), body, -score) for entry_id, seq, body, score in rows]
