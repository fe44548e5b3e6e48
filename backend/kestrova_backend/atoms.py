"""Built-in tool units ("atoms"): small, local, genuinely useful text and file tools."""

import base64
import binascii
import collections
import json
import os
import re
import time

from . import jsonutil

MAX_TEXT = 2 * 1024 * 1024


class AtomError(ValueError):
    """A user-facing failure of one atom run (bad input, missing service)."""


class Atom:
    def __init__(self, atom_id, name, description, category, params, required, run,
                 keywords=(), weak_keywords=(), english=(), uses_model=False):
        self.atom_id = atom_id
        self.name = name
        self.description = description
        self.category = category
        self.params = params          # ordered list of (key, type, description, default)
        self.required = list(required)
        self.run = run                # run(args, context) -> dict
        self.keywords = tuple(keywords)
        self.weak_keywords = tuple(weak_keywords)
        self.english = tuple(english)
        # Runs call the model endpoint, so they wait on a server we do not control.
        self.uses_model = uses_model

    def schema(self):
        props = {}
        for key, typ, desc, default in self.params:
            prop = {"type": typ, "description": desc}
            if default is not None:
                prop["default"] = default
            props[key] = prop
        return {"type": "object", "properties": props, "required": self.required}

    def coerce(self, args):
        """Turn form or runner input (often all texts) into typed arguments."""
        if not isinstance(args, dict):
            raise AtomError("参数 args 必须是对象")
        out = {}
        for key, typ, desc, default in self.params:
            value = args.get(key)
            if value is None or (isinstance(value, str) and value == "" and typ != "string"):
                if key in self.required:
                    raise AtomError("缺少必填参数：%s（%s）" % (key, desc))
                out[key] = default
                continue
            if typ == "boolean":
                if isinstance(value, bool):
                    out[key] = value
                elif isinstance(value, str) and value.strip().lower() in ("true", "1", "yes", "on", "是"):
                    out[key] = True
                elif isinstance(value, str) and value.strip().lower() in ("false", "0", "no", "off", "否"):
                    out[key] = False
                else:
                    raise AtomError("参数 %s 需要 true 或 false" % key)
            elif typ == "integer":
                try:
                    out[key] = int(str(value).strip())
                except ValueError:
                    raise AtomError("参数 %s 需要整数" % key)
            else:
                if not isinstance(value, str):
                    value = str(value)
                if len(value) > MAX_TEXT:
                    raise AtomError("参数 %s 过长（最多 %d 个字符）" % (key, MAX_TEXT))
                if key in self.required and not value.strip():
                    raise AtomError("缺少必填参数：%s（%s）" % (key, desc))
                out[key] = value
        return out


# ---------------------------------------------------------------- text tools

_CJK = re.compile(r"[\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff]")
_WORD = re.compile(r"[A-Za-z0-9]+(?:['’-][A-Za-z0-9]+)*")


def _word_count(args, ctx):
    text = args["text"]
    lines = text.splitlines()
    paragraphs = [p for p in re.split(r"\n\s*\n", text) if p.strip()]
    return {
        "characters": len(text),
        "characters_no_spaces": len(re.sub(r"\s", "", text)),
        "cjk_characters": len(_CJK.findall(text)),
        "words": len(_WORD.findall(text)),
        "lines": len(lines),
        "paragraphs": len(paragraphs),
    }


def _dedupe_lines(args, ctx):
    seen = set()
    kept = []
    removed = 0
    for line in args["text"].splitlines():
        key = line.strip() if args["trim"] else line
        if args["ignore_case"]:
            key = key.casefold()
        if args["skip_blank"] and not key.strip():
            kept.append(line)
            continue
        if key in seen:
            removed += 1
            continue
        seen.add(key)
        kept.append(line)
    return {"text": "\n".join(kept), "kept": len(kept), "removed": removed}


def _find_replace(args, ctx):
    find = args["find"]
    if find == "":
        raise AtomError("查找内容不能为空")
    flags = re.IGNORECASE if args["ignore_case"] else 0
    if args["regex"]:
        try:
            pattern = re.compile(find, flags)
        except re.error as e:
            raise AtomError("正则表达式无效：%s" % e)
        replacement = args["replace"]
    else:
        pattern = re.compile(re.escape(find), flags)
        replacement = args["replace"].replace("\\", "\\\\")
    try:
        text, count = pattern.subn(replacement, args["text"])
    except (re.error, IndexError) as e:
        raise AtomError("替换内容无效：%s" % e)
    return {"text": text, "replacements": count}


def _json_format(args, ctx):
    try:
        value = jsonutil.loads(args["text"])
    except jsonutil.JsonError as e:
        raise AtomError("不是有效的 JSON：%s" % e)
    indent = args["indent"]
    if indent < 0 or indent > 8:
        raise AtomError("缩进需在 0 到 8 之间")
    if indent == 0:
        text = json.dumps(value, ensure_ascii=False, separators=(",", ":"), sort_keys=args["sort_keys"])
    else:
        text = json.dumps(value, ensure_ascii=False, indent=indent, sort_keys=args["sort_keys"])
    return {"text": text, "valid": True}


def _base64(args, ctx):
    mode = args["mode"].strip().lower()
    if mode in ("encode", "编码"):
        return {"text": base64.b64encode(args["text"].encode("utf-8")).decode("ascii")}
    if mode in ("decode", "解码"):
        try:
            raw = base64.b64decode(re.sub(r"\s", "", args["text"]), validate=True)
        except (binascii.Error, ValueError):
            raise AtomError("不是有效的 Base64 文本")
        try:
            return {"text": raw.decode("utf-8")}
        except UnicodeDecodeError:
            raise AtomError("解码结果不是 UTF-8 文本（%d 字节）" % len(raw))
    raise AtomError("mode 只能是 encode 或 decode")


_LANGS = {"en": "英文", "zh": "简体中文", "ja": "日文", "ko": "韩文", "fr": "法文", "de": "德文",
          "es": "西班牙文", "ru": "俄文"}


def _translate(args, ctx):
    target = args["target"].strip() or "en"
    target_name = _LANGS.get(target.lower(), target)
    if len(target_name) > 40:
        raise AtomError("目标语言名称过长")
    messages = [
        {"role": "system", "content": "你是专业翻译。把用户给出的文本翻译成%s。只输出译文，不要解释。" % target_name},
        {"role": "user", "content": args["text"]},
    ]
    reply, model = ctx.complete(messages)
    return {"text": reply.strip(), "target": target_name, "model": model}


# ---------------------------------------------------------------- file tools

DIR_STATS_LIMIT = 200000
DIR_STATS_SECONDS = 10.0


def allowed_roots():
    """Folders the file atoms may look into: the user's home, or KESTROVA_ALLOWED_ROOTS."""
    raw = os.environ.get("KESTROVA_ALLOWED_ROOTS", "")
    roots = [r for r in raw.split(os.pathsep) if r.strip()] or [os.path.expanduser("~")]
    return [os.path.realpath(r) for r in roots]


def resolve_user_path(path):
    if not path.strip():
        raise AtomError("路径不能为空")
    if "\x00" in path:
        raise AtomError("路径无效")
    real = os.path.realpath(os.path.expanduser(path.strip()))
    for root in allowed_roots():
        try:
            if os.path.commonpath([real, root]) == root:
                return real
        except ValueError:
            continue
    raise AtomError("出于安全考虑，只能访问这些文件夹之内的路径：%s" % "；".join(allowed_roots()))


def _human(size):
    for unit in ("B", "KB", "MB", "GB", "TB"):
        if size < 1024 or unit == "TB":
            return ("%d %s" % (size, unit)) if unit == "B" else ("%.1f %s" % (size, unit))
        size /= 1024.0


def _dir_stats(args, ctx):
    root = resolve_user_path(args["path"])
    if not os.path.isdir(root):
        raise AtomError("不是文件夹或不存在：%s" % args["path"])
    files = dirs = total = 0
    by_ext = collections.Counter()
    size_by_ext = collections.Counter()
    largest = []
    truncated = False
    deadline = time.monotonic() + DIR_STATS_SECONDS
    stack = [root]
    while stack:
        current = stack.pop()
        try:
            with os.scandir(current) as it:
                for entry in it:
                    if files + dirs >= DIR_STATS_LIMIT or time.monotonic() > deadline:
                        truncated = True
                        stack = []
                        break
                    try:
                        # Symbolic links are counted but never followed: no loops, no escapes.
                        if entry.is_dir(follow_symlinks=False):
                            dirs += 1
                            stack.append(entry.path)
                        elif entry.is_file(follow_symlinks=False):
                            size = entry.stat(follow_symlinks=False).st_size
                            files += 1
                            total += size
                            ext = os.path.splitext(entry.name)[1].lower() or "(无扩展名)"
                            by_ext[ext] += 1
                            size_by_ext[ext] += size
                            largest.append((size, entry.path))
                            if len(largest) > 64:
                                largest.sort(reverse=True)
                                del largest[10:]
                    except OSError:
                        continue
        except OSError:
            continue
    largest.sort(reverse=True)
    return {
        "path": root,
        "files": files,
        "folders": dirs,
        "total_bytes": total,
        "total_size": _human(total),
        "extensions": [{"ext": e, "count": c, "bytes": size_by_ext[e]} for e, c in by_ext.most_common(10)],
        "largest": [{"path": p, "bytes": s, "size": _human(s)} for s, p in largest[:10]],
        "truncated": truncated,
    }


ATOMS = [
    Atom("word_count", "字数统计", "统计文本的字符数、中文字数、英文单词数、行数和段落数", "text",
         [("text", "string", "要统计的文本", None)], ["text"], _word_count,
         keywords=("字数", "统计字数", "字数统计", "数字数", "字符数", "单词数"),
         weak_keywords=("统计", "多少字"),
         english=("word count", "count words", "character count")),
    Atom("dedupe_lines", "文本去重", "删除重复的行，保留首次出现的顺序", "text",
         [("text", "string", "每行一条的文本", None),
          ("ignore_case", "boolean", "忽略大小写", False),
          ("trim", "boolean", "比较前去掉首尾空白", True),
          ("skip_blank", "boolean", "保留所有空行", True)],
         ["text"], _dedupe_lines,
         keywords=("去重", "去除重复", "删除重复", "重复行"),
         weak_keywords=("重复",),
         english=("dedupe", "deduplicate", "remove duplicate", "unique lines")),
    Atom("find_replace", "查找替换", "在文本中查找并替换，支持正则表达式", "text",
         [("text", "string", "原文", None),
          ("find", "string", "查找内容", None),
          ("replace", "string", "替换为", ""),
          ("regex", "boolean", "按正则表达式查找", False),
          ("ignore_case", "boolean", "忽略大小写", False)],
         ["text", "find"], _find_replace,
         keywords=("替换", "查找替换", "批量替换"),
         weak_keywords=("查找",),
         english=("replace", "find and replace", "search and replace")),
    Atom("json_format", "JSON 格式化", "校验并格式化 JSON，可排序键", "dev",
         [("text", "string", "JSON 文本", None),
          ("indent", "integer", "缩进空格数（0 为压缩）", 2),
          ("sort_keys", "boolean", "按键名排序", False)],
         ["text"], _json_format,
         keywords=("json格式化", "格式化json", "json 格式化", "校验json"),
         weak_keywords=("格式化",),
         english=("json format", "format json", "pretty json", "json")),
    Atom("base64_codec", "Base64 编解码", "把 UTF-8 文本编码为 Base64，或把 Base64 解码为文本", "dev",
         [("text", "string", "文本或 Base64", None),
          ("mode", "string", "encode（编码）或 decode（解码）", "encode")],
         ["text"], _base64,
         keywords=("base64", "编码解码", "base64编码", "base64解码"),
         weak_keywords=("编码", "解码"),
         english=("base64", "encode", "decode")),
    Atom("dir_stats", "目录统计", "统计文件夹中的文件数、总大小、各类型占比和最大的文件", "file",
         [("path", "string", "文件夹路径", None)], ["path"], _dir_stats,
         keywords=("目录统计", "文件夹大小", "目录大小", "统计文件夹", "统计目录", "磁盘占用", "占用空间"),
         weak_keywords=("文件夹", "目录"),
         english=("folder size", "directory size", "dir stats", "disk usage")),
    Atom("translate", "文本翻译", "用配置的模型把文本翻译成目标语言", "translate",
         [("text", "string", "要翻译的文本", None),
          ("target", "string", "目标语言（en、zh、ja… 或语言名称）", "en")],
         ["text"], _translate,
         keywords=("翻译", "译成", "译为", "翻成"),
         weak_keywords=("英文", "中文", "日文", "英语"),
         english=("translate", "translation"), uses_model=True),
]

BY_ID = {a.atom_id: a for a in ATOMS}


def find(name):
    """Look an atom up by its id or its display name."""
    if not isinstance(name, str):
        return None
    return BY_ID.get(name) or next((a for a in ATOMS if a.name == name), None)


def run(atom, args, ctx):
    return atom.run(atom.coerce(args), ctx)
