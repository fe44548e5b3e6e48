"""Tools and pipelines made by the configured model: single-file HTML tools and DAG pipelines.

A tool is generated in the background: auto_tool.generate answers at once (or asks clarifying
questions when the description is too short to build from), the model writes one HTML file,
which is checked and saved under the backend's data folder, and auto_tool.generated announces
the outcome. The HTTP server serves the file at /tool/<name> under a Content-Security-Policy
that keeps the page off the network beyond this backend.

A pipeline is planned by the model over the backend's own atoms (dag.generate, saved with an
id) and run step by step by dag.execute, each step's output handed to the next.
"""

import hashlib
import html.parser
import json
import logging
import os
import re
import threading
import time

from . import atoms
from . import jsonutil
from .llm import LlmError, chat_completion, is_loopback_url

log = logging.getLogger("kestrova.auto_tools")

MIN_DESCRIPTION = 8          # characters (blanks not counted) below which we ask first
MAX_CLARIFY_ROUNDS = 3
MAX_HTML = 512 * 1024
MAX_STEPS = 12
NAME_PATTERN = re.compile(r"^[a-z][a-z0-9_]{2,47}$")

NO_MODEL = "未配置模型服务，无法生成：请先在设置中配置兼容 OpenAI 接口的模型服务（ai_base_url）。"
NO_MODEL_SUGGESTION = "配置模型服务后再试，或先使用工具箱中的内置工具。"

TOOL_PROMPT = (
    "你是青梭的工具生成器。请根据用户的描述，写出一个完整的单文件 HTML 工具页面："
    "HTML、CSS 和 JavaScript 全部内联在一个文件里，不引用任何外部脚本、样式、字体或图片，"
    "不访问网络。界面用中文，简洁实用。只输出 HTML 代码，放在 ```html 代码块中。")

PLAN_PROMPT = (
    "你是青梭的流水线规划器。只能使用下面列出的工具，把用户的需求拆成按顺序执行的步骤。"
    "每一步的参数里可以用 {{prev}} 表示上一步的输出文本，用 {{user_input}} 表示用户输入。"
    "只输出一个 JSON 对象，格式为 {\"name\": 流水线名称, \"steps\": [{\"id\": \"n1\", "
    "\"tool_id\": 工具id, \"intent\": 这一步做什么, \"args\": {参数}}]}，放在 ```json 代码块中。\n工具：\n")

QUESTIONS = [
    {"q": "这个工具要处理什么内容？", "options": ["文件", "文本", "图片", "数据表格"]},
    {"q": "你希望得到什么结果？"},
]


class GenerateError(Exception):
    """A user-facing reason why a tool or pipeline could not be made."""


def _now():
    return time.time()


def _compact(text):
    return re.sub(r"\s+", "", text or "")


def tool_dir(data_dir):
    return os.path.join(data_dir, "auto_tools")


def tool_path(data_dir, name):
    return os.path.join(tool_dir(data_dir), name + ".html")


def _model(b):
    base, model, key, local_mode = b.settings.endpoint()
    if not base:
        raise GenerateError(NO_MODEL)
    return base, model, key, local_mode


def _ask(b, messages):
    base, model, key, local_mode = _model(b)
    try:
        reply, _ = chat_completion(base, model, key, local_mode, messages)
    except LlmError as e:
        raise GenerateError(str(e))
    return reply or ""


def _fenced(reply, language):
    match = re.search(r"```(?:%s)?\s*\n(.*?)```" % language, reply, re.S | re.I)
    return (match.group(1) if match else reply).strip()


class _PageCheck(html.parser.HTMLParser):
    """Finds what a generated page may not do: load anything from elsewhere."""

    URL_ATTRS = {"src", "href", "action", "formaction", "data", "poster"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags = set()
        self.outside = []

    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        for name, value in attrs:
            url = (value or "").strip()
            if name not in self.URL_ATTRS or not re.match(r"^(https?:)?//", url, re.I):
                continue
            if not is_loopback_url("http:" + url if url.startswith("//") else url):
                self.outside.append(url)


def check_page(text):
    """The page as it will be saved; raises GenerateError when it is not a usable tool."""
    if len(text.encode("utf-8")) > MAX_HTML:
        raise GenerateError("生成的页面过大（超过 %d KB）" % (MAX_HTML // 1024))
    check = _PageCheck()
    try:
        check.feed(text)
        check.close()
    except Exception as e:  # the parser is lenient; anything it still rejects is not HTML
        raise GenerateError("生成的内容不是有效的 HTML：%s" % e)
    if "body" not in check.tags and "html" not in check.tags:
        raise GenerateError("模型没有返回 HTML 页面")
    if check.outside:
        raise GenerateError("生成的页面引用了外部资源：%s" % check.outside[0][:120])
    return text


def _name_for(description, requested):
    if requested:
        name = requested.strip().lower()
        if not NAME_PATTERN.match(name):
            raise GenerateError("工具名只能包含小写字母、数字和下划线，并以字母开头")
        return name
    digest = hashlib.sha1(("%s|%r" % (description, _now())).encode("utf-8")).hexdigest()[:8]
    return "tool_" + digest


def _save_page(data_dir, name, text):
    folder = tool_dir(data_dir)
    os.makedirs(folder, exist_ok=True)
    path = tool_path(data_dir, name)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
        f.flush()
        os.fsync(f.fileno())
    os.replace(tmp, path)
    return path


def _full_description(description, clarify):
    if not clarify:
        return description
    answers = "\n".join("%s %s" % (q, a) for q, a in clarify.items())
    return description + "\n补充说明：\n" + answers


def generate(b, params, notify):
    """auto_tool.generate: questions, a refusal, or an accepted job announced later."""
    description = params.get("description")
    if not isinstance(description, str) or not description.strip():
        return {"ok": False, "error": "请描述你想要的工具"}
    description = description.strip()[:4000]
    clarify = params.get("clarify") or {}
    if not isinstance(clarify, dict) or not all(isinstance(v, str) for v in clarify.values()):
        return {"ok": False, "error": "参数 clarify 必须是问题到回答的对象"}
    try:
        rounds = int(params.get("clarify_round") or 0)
    except (TypeError, ValueError):
        rounds = 0
    requested = params.get("name") if isinstance(params.get("name"), str) else ""
    try:
        _model(b)
    except GenerateError as e:
        _remember_failure(b, description, str(e))
        return {"ok": False, "error": str(e), "suggestion": NO_MODEL_SUGGESTION}
    try:
        name = _name_for(description, requested)
    except GenerateError as e:
        return {"ok": False, "error": str(e)}
    if atoms.find(name) is not None:
        return {"ok": False, "error": "工具名与内置工具重名：%s" % name}
    answered = _compact(" ".join(clarify.values()))
    if len(_compact(description)) + len(answered) < MIN_DESCRIPTION and rounds < MAX_CLARIFY_ROUNDS:
        return {"ok": False, "status": "need_clarify", "questions": QUESTIONS, "clarify_round": rounds + 1}
    full = _full_description(description, clarify)
    threading.Thread(target=_build_tool, args=(b, name, full, notify), daemon=True,
                     name="auto-tool-" + name).start()
    return {"ok": True, "status": "accepted", "name": name}


def _build_tool(b, name, description, notify):
    try:
        reply = _ask(b, [{"role": "system", "content": TOOL_PROMPT},
                         {"role": "user", "content": description}])
        page = check_page(_fenced(reply, "html"))
        path = _save_page(b.data_dir, name, page)

        def record(entries):
            entries[:] = [e for e in entries if not (isinstance(e, dict) and e.get("name") == name)]
            entries.append({"name": name, "description": description[:200], "html_path": path,
                            "created": _now()})
        b.auto_tools.update(record)
    except GenerateError as e:
        _remember_failure(b, description, str(e))
        notify("auto_tool.generated", {"ok": False, "name": name, "error": str(e)})
        return
    except Exception:
        log.exception("generating %s failed", name)
        reason = "生成过程出错，详情见后端日志"
        _remember_failure(b, description, reason)
        notify("auto_tool.generated", {"ok": False, "name": name, "error": reason})
        return
    notify("auto_tool.generated", {"ok": True, "name": name, "html_path": path})


def _remember_failure(b, description, reason):
    def record(d):
        d.append({"ts": _now(), "description": description[:200], "reason": reason})
        del d[:-20]
    b.tool_errors.update(record)


def generated_page(data_dir, name):
    """The saved page of a generated tool, or None."""
    if not NAME_PATTERN.match(name or ""):
        return None
    try:
        with open(tool_path(data_dir, name), "r", encoding="utf-8") as f:
            return f.read()
    except OSError:
        return None


# ---------------------------------------------------------------- pipelines

def _atom_lines():
    lines = []
    for a in atoms.ATOMS:
        params = ", ".join("%s(%s)" % (key, desc) for key, _typ, desc, _d in a.params)
        lines.append("- %s：%s。参数：%s" % (a.atom_id, a.description, params))
    return "\n".join(lines)


def plan(b, params, notify):
    """dag.generate: the model's plan over the atoms, checked and saved with an id."""
    description = params.get("description")
    if not isinstance(description, str) or not description.strip():
        return {"ok": False, "error": "请描述你想要的流水线"}
    try:
        reply = _ask(b, [{"role": "system", "content": PLAN_PROMPT + _atom_lines()},
                         {"role": "user", "content": description.strip()[:4000]}])
        dag = _check_plan(_fenced(reply, "json"))
    except GenerateError as e:
        return {"ok": False, "error": "生成失败", "reason": str(e)}
    dag_id = "dag_" + hashlib.sha1(("%s|%r" % (description, _now())).encode("utf-8")).hexdigest()[:10]
    dag.update({"id": dag_id, "description": description.strip()[:200], "created": _now()})

    def record(entries):
        entries.append(dag)
        del entries[:-50]
    b.dags.update(record)
    return {"ok": True, "dag_id": dag_id, "name": dag["name"], "steps": dag["steps"]}


def _check_plan(text):
    try:
        value = jsonutil.loads(text)
    except jsonutil.JsonError as e:
        raise GenerateError("模型返回的流水线不是有效的 JSON：%s" % e)
    if not isinstance(value, dict) or not isinstance(value.get("steps"), list) or not value["steps"]:
        raise GenerateError("模型返回的流水线没有步骤")
    if len(value["steps"]) > MAX_STEPS:
        raise GenerateError("流水线步骤过多（最多 %d 步）" % MAX_STEPS)
    steps = []
    for i, step in enumerate(value["steps"]):
        if not isinstance(step, dict):
            raise GenerateError("第 %d 步格式不对" % (i + 1))
        tool_id = step.get("tool_id")
        if atoms.find(tool_id) is None:
            raise GenerateError("第 %d 步用了不存在的工具：%s" % (i + 1, tool_id))
        args = step.get("args") or {}
        if not isinstance(args, dict):
            raise GenerateError("第 %d 步的参数必须是对象" % (i + 1))
        steps.append({"id": str(step.get("id") or "n%d" % (i + 1))[:40], "tool_id": tool_id,
                      "intent": str(step.get("intent") or "")[:200],
                      "args": {str(k): v if isinstance(v, str) else json.dumps(v, ensure_ascii=False)
                               for k, v in args.items()}})
    name = value.get("name")
    return {"name": name.strip()[:100] if isinstance(name, str) and name.strip() else "未命名流水线",
            "steps": steps}


def _output_text(output):
    if isinstance(output, dict) and isinstance(output.get("text"), str):
        return output["text"]
    return json.dumps(output, ensure_ascii=False)


def execute(b, params, notify):
    """dag.execute: runs the saved steps in order; a failed step stops the ones after it."""
    dag_id = params.get("dag_id")
    if not isinstance(dag_id, str) or not dag_id:
        return {"ok": False, "error": "缺少参数 dag_id"}
    variables = params.get("variables") or {}
    if not isinstance(variables, dict):
        return {"ok": False, "error": "参数 variables 必须是对象"}
    dag = b.dags.read(lambda d: next((dict(e) for e in d if isinstance(e, dict) and e.get("id") == dag_id), None))
    if dag is None:
        return {"ok": False, "error": "未找到流水线：%s" % dag_id}
    return run_steps(b, dag["steps"], variables)


def run_steps(b, steps, variables):
    """Runs saved steps in order; a failed step stops the ones after it."""
    if not isinstance(steps, list) or not steps:
        return {"ok": False, "error": "流水线没有可执行的步骤"}
    for i, step in enumerate(steps):
        if not isinstance(step, dict) or atoms.find(step.get("tool_id")) is None:
            return {"ok": False, "error": "第 %d 步没有指定可执行的工具，无法重新执行" % (i + 1)}
        if not isinstance(step.get("args", {}), dict):
            return {"ok": False, "error": "第 %d 步的参数必须是对象" % (i + 1)}
    if not isinstance(variables, dict):
        return {"ok": False, "error": "参数 variables 必须是对象"}
    user_input = str(variables.get("user_input") or "")
    results = {}
    previous = user_input
    failed = None
    for i, step in enumerate(steps):
        step_id = str(step.get("id") or "n%d" % (i + 1))
        if failed is not None:
            results[step_id] = {"status": "skipped"}
            continue
        args = {str(k): (v if isinstance(v, str) else json.dumps(v, ensure_ascii=False))
                .replace("{{prev}}", previous).replace("{{user_input}}", user_input)
                for k, v in (step.get("args") or {}).items()}
        try:
            output = atoms.run(atoms.find(step["tool_id"]), args, b)
        except atoms.AtomError as e:
            failed = "%s：%s" % (step_id, e)
            results[step_id] = {"status": "failed", "error": str(e)}
            continue
        previous = _output_text(output)
        results[step_id] = {"status": "success", "output": previous[:2000]}
    if failed is not None:
        return {"ok": False, "error": "步骤失败 %s" % failed, "node_results": results}
    return {"ok": True, "node_results": results, "output": previous[:2000]}
