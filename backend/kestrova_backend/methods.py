"""The backend's JSON-RPC methods.

Every handler returns a dict whose members go to the top level of the response.
Success carries ok: true; a failure the user should read carries ok: false and a
Chinese `error` text. Handlers never pretend: what this backend cannot do yet says so.
"""

import base64
import copy
import os
import re
import time
import uuid

from . import VERSION, agent_actions, atoms, auto_tools, intent, skills
from .apps import AppIndex
from .knowledge import KnowledgeError, KnowledgeIndex, entry_for, read_document
from .llm import NOT_CONFIGURED, LlmError, chat_completion, list_models
from .settings import Settings, SettingsError
from .storage import JsonStore
from .voice import VoiceRecognizer
from .workflow_player import Player
from .workflow_recording import Recorder, RecorderError

MAX_TITLE = 200
MAX_CONTENT = 100000
MAX_ITEMS = 5000
MAX_HISTORY = 40
MAX_MESSAGE = 32000

SYSTEM_PROMPT = ("你是青梭（Kestrova）本地智能工作台的助手。回答准确、简洁，"
                 "使用用户所用的语言回答。")


class MethodError(Exception):
    """A request the backend refuses, with the message the user sees."""


def _fail(message, **extra):
    out = {"ok": False, "error": message}
    out.update(extra)
    return out


def _text_param(params, key, limit, required=False, label=None):
    value = params.get(key, "")
    if value is None:
        value = ""
    if not isinstance(value, str):
        raise MethodError("参数 %s 必须是文本" % key)
    if required and not value.strip():
        raise MethodError("缺少参数：%s" % (label or key))
    if len(value) > limit:
        raise MethodError("参数 %s 过长（最多 %d 个字符）" % (key, limit))
    return value


def _now():
    return time.time()


def _bigrams(text):
    text = re.sub(r"\s+", "", text.lower())
    return {text[i:i + 2] for i in range(len(text) - 1)}


class Backend:
    """Holds the persistent state and answers one method call at a time per thread."""

    def __init__(self, data_dir):
        self.data_dir = data_dir
        self.settings = Settings(os.path.join(data_dir, "settings.json"))
        self.knowledge = JsonStore(os.path.join(data_dir, "knowledge.json"), list)
        self.memory = JsonStore(os.path.join(data_dir, "memory.json"), list)
        self.skills = JsonStore(os.path.join(data_dir, "skills.json"), list)
        self.skill_state = JsonStore(os.path.join(data_dir, "skill_state.json"), dict)
        self.knowledge_index = KnowledgeIndex(os.path.join(data_dir, "knowledge.sqlite"))
        self.pipelines = JsonStore(os.path.join(data_dir, "pipelines.json"), list)
        self.devices = JsonStore(os.path.join(data_dir, "devices.json"), list)
        self.workflows = JsonStore(os.path.join(data_dir, "workflows.json"), list)
        self.workflow_shots = os.path.join(data_dir, "workflow_shots")
        self.recorder = Recorder(self.workflow_shots, self._store_recording)
        self.player = Player()
        self.auto_tools = JsonStore(os.path.join(data_dir, "auto_tools.json"), list)
        self.tool_errors = JsonStore(os.path.join(data_dir, "auto_tool_errors.json"), list)
        self.dags = JsonStore(os.path.join(data_dir, "dags.json"), list)
        self.app_index = AppIndex()
        self.voice = VoiceRecognizer(self.settings)
        self.confirmations = agent_actions.Confirmations()
        self.tcp_port = 0
        self.http_port = 0
        self.started = _now()

    def close(self):
        """Ends work that waits on outside programs, so the process can exit promptly."""
        self.voice.close()
        self.recorder.close()
        self.knowledge_index.close()

    def _store_recording(self, workflow):
        def save(d):
            d[:] = [w for w in d if not (isinstance(w, dict) and w.get("id") == workflow["id"])]
            d.append(workflow)
        self.workflows.update(save)

    # ------------------------------------------------------------ model access

    def complete(self, messages):
        base, model, key, local_mode = self.settings.endpoint()
        try:
            return chat_completion(base, model, key, local_mode, messages)
        except LlmError as e:
            raise atoms.AtomError(str(e))

    # ------------------------------------------------------------ dispatch

    def uses_model(self, method, params):
        """Whether the call waits on the model endpoint (and so runs on the model pool)."""
        if method in MODEL_METHODS:
            return True
        if method == "tool.run":
            atom = atoms.find(params.get("name"))
            return atom is not None and atom.uses_model
        return False

    def handle(self, method, params, notify):
        handler = METHODS.get(method)
        if handler is None:
            return None
        try:
            return handler(self, params, notify)
        except (MethodError, SettingsError, atoms.AtomError, KnowledgeError) as e:
            return _fail(str(e))


# ---------------------------------------------------------------- basics

def bridge_ready(b, params, notify):
    return {"ok": True, "status": "ready", "version": VERSION, "tcp_port": b.tcp_port,
            "http_port": b.http_port, "uptime": round(_now() - b.started, 1)}


def settings_get_all(b, params, notify):
    return {"ok": True, "settings": b.settings.all_masked()}


def settings_set(b, params, notify):
    key = params.get("key")
    if "value" not in params:
        raise MethodError("缺少参数：value")
    stored = b.settings.set(key, params.get("value"))
    return {"ok": True, "key": key, "value": stored}


# ---------------------------------------------------------------- intent and apps

def intent_route(b, params, notify):
    text = _text_param(params, "text", 10000)
    routed = intent.route(text)
    out = {"ok": True}
    out.update(routed)
    out["result"] = dict(routed)
    return out


def app_search(b, params, notify):
    query = _text_param(params, "query", 200)
    limit = params.get("limit", 10)
    if isinstance(limit, bool) or not isinstance(limit, int):
        raise MethodError("参数 limit 必须是整数")
    limit = max(1, min(limit, 100))
    apps = b.app_index.search(query, limit)
    return {"ok": True, "apps": apps, "items": apps}


# ---------------------------------------------------------------- chat

def _chat_messages(b, message, history):
    if history is None:
        history = []
    if not isinstance(history, list):
        raise MethodError("参数 history 必须是列表")
    turns = []
    for entry in history[-MAX_HISTORY:]:
        if not isinstance(entry, dict):
            continue
        role, content = entry.get("role"), entry.get("content")
        if role not in ("user", "assistant") or not isinstance(content, str) or not content.strip():
            continue
        turns.append({"role": role, "content": content[:MAX_MESSAGE]})
    # The host sends the current request as the last history entry too; do not ask it twice.
    if message.strip() and not (turns and turns[-1]["role"] == "user" and turns[-1]["content"] == message):
        turns.append({"role": "user", "content": message})
    if not turns:
        raise MethodError("消息不能为空")

    system = SYSTEM_PROMPT
    notes = b.memory.read(lambda d: [m.get("content", "") for m in d[-20:] if isinstance(m, dict)])
    if notes:
        system += "\n\n用户让你记住的内容：\n" + "\n".join("- " + n[:500] for n in notes if n)
    hits = _knowledge_hits(b, turns[-1]["content"], 3)
    if hits:
        system += "\n\n知识库中可能相关的条目（引用时注明标题）：\n" + "\n\n".join(
            "【%s】\n%s" % (title, content[:2000]) for title, content in hits)
    called = b.skills.read(lambda stored: b.skill_state.read(
        lambda state: skills.prompt_for(turns[-1]["content"], stored, state)))
    if called:
        system += "\n\n当前技能「%s」：%s" % (called[0], called[1])
    return [{"role": "system", "content": system}] + turns


def _stream_target(params):
    """The request id a chat.send asked to stream under, or None when it did not ask."""
    if params.get("stream") is not True:
        return None
    request_id = params.get("request_id")
    if not isinstance(request_id, str) or not request_id or len(request_id) > 128:
        raise MethodError("参数 request_id 必须是 1 到 128 个字符的文本")
    return request_id


def chat_send(b, params, notify):
    message = _text_param(params, "message", MAX_MESSAGE)
    stream_id = _stream_target(params)

    def part(delta, done=False):
        if stream_id is not None:
            notify("ai.stream", {"request_id": stream_id, "delta": delta, "done": done})

    command = agent_actions.requested_command(message)
    if command is not None:
        result = agent_actions.run_confirmed(b.confirmations, command, notify)
        if result.get("ok"):
            part(result["reply"])
        part("", True)
        return result
    messages = _chat_messages(b, message, params.get("history"))
    base, model, key, local_mode = b.settings.endpoint()
    if not base:
        part("", True)
        return _fail(NOT_CONFIGURED)
    notify("thinking.thinking_step", {"phase": "thinking", "agent": "chat",
                                      "action": "请求模型 %s" % (model or "默认模型"), "step": 1})
    try:
        reply, used = chat_completion(base, model, key, local_mode, messages,
                                      on_delta=part if stream_id is not None else None)
    except LlmError as e:
        notify("thinking.thinking_step", {"phase": "error", "agent": "chat", "action": "模型请求失败", "step": 2})
        part("", True)
        return _fail(str(e))
    notify("thinking.thinking_step", {"phase": "done", "agent": "chat", "action": "模型已回复", "step": 2})
    part("", True)
    return {"ok": True, "reply": reply, "model": used or ""}


MAX_IMAGE_URL = 16 * 1024 * 1024
_PART_ERROR = ("messages 中 content 的每一部分都需要 type：text（带 text 文本）"
               "或 image_url（带 image_url.url）")


def _content_parts(parts):
    """A user message's list content: OpenAI-style text and image parts, passed on as they
    are (an image's data URL or address untouched, so the model endpoint sees the image)."""
    out = []
    for part in parts:
        if not isinstance(part, dict):
            raise MethodError(_PART_ERROR)
        kind = part.get("type")
        if kind == "text" and isinstance(part.get("text"), str):
            out.append({"type": "text", "text": part["text"][:MAX_MESSAGE]})
        elif kind == "image_url":
            image = part.get("image_url")
            url = image.get("url") if isinstance(image, dict) else None
            if not isinstance(url, str) or not url:
                raise MethodError(_PART_ERROR)
            if len(url) > MAX_IMAGE_URL:
                raise MethodError("图片过大（编码后最多 %d MB）" % (MAX_IMAGE_URL // (1024 * 1024)))
            if not (url.startswith("data:image/") or url.startswith("http://")
                    or url.startswith("https://")):
                raise MethodError("图片地址必须是 data:image/ 数据或 http(s) 地址")
            passed = {"url": url}
            if isinstance(image.get("detail"), str):
                passed["detail"] = image["detail"][:16]
            out.append({"type": "image_url", "image_url": passed})
        else:
            raise MethodError(_PART_ERROR)
    if not out:
        raise MethodError(_PART_ERROR)
    return out


def ai_chat(b, params, notify):
    """One prompt of a tool screen: its own system prompt and user content (text, or text and
    image parts), answered in result.text; streamed as ai.stream parts when asked. Neither the
    content nor the key is ever logged."""
    raw = params.get("messages")
    if not isinstance(raw, list) or not raw:
        raise MethodError("参数 messages 必须是非空列表")
    messages = []
    for entry in raw[-MAX_HISTORY:]:
        if not isinstance(entry, dict) or entry.get("role") not in ("system", "user", "assistant"):
            raise MethodError("messages 中的每一项都需要 role（system、user 或 assistant）和 content")
        content = entry.get("content")
        if isinstance(content, list) and entry["role"] == "user":
            messages.append({"role": "user", "content": _content_parts(content)})
            continue
        if not isinstance(content, str):
            raise MethodError("messages 中的 content 必须是文本（用户消息也可以是 text/image_url 列表）")
        messages.append({"role": entry["role"], "content": content[:MAX_MESSAGE]})
    _text_param(params, "tool", 200)
    stream_id = _stream_target(params)

    def part(delta, done=False):
        if stream_id is not None:
            notify("ai.stream", {"request_id": stream_id, "delta": delta, "done": done})

    base, model, key, local_mode = b.settings.endpoint()
    if not base:
        part("", True)
        return _fail(NOT_CONFIGURED)
    try:
        reply, used = chat_completion(base, model, key, local_mode, messages,
                                      on_delta=part if stream_id is not None else None)
    except LlmError as e:
        part("", True)
        return _fail(str(e))
    part("", True)
    return {"ok": True, "result": {"text": reply, "model": used or ""}}


def ai_status(b, params, notify):
    """Whether a model service is configured, without asking it anything."""
    base, _model, _key, _local = b.settings.endpoint()
    return {"ok": True, "configured": bool(base)}


def ai_list_models(b, params, notify):
    """The models the configured service offers: the settings page's connection test."""
    base, _model, key, local_mode = b.settings.endpoint()
    try:
        models = list_models(base, key, local_mode)
    except LlmError as e:
        return _fail(str(e))
    return {"ok": True, "base_url": base, "models": models}


def command_confirm_pending(b, params, notify):
    key = _text_param(params, "pattern_key", 200)
    choice = params.get("choice")
    if choice not in ("allow", "deny"):
        raise MethodError("参数 choice 必须是 allow 或 deny")
    if not b.confirmations.answer(key, choice):
        return _fail("当前没有等待确认的命令")
    return {"ok": True, "choice": choice}


# ---------------------------------------------------------------- knowledge and memory

def knowledge_list(b, params, notify):
    items = b.knowledge.read(lambda d: [dict(e) for e in d if isinstance(e, dict)])
    return {"ok": True, "items": items}


def knowledge_add(b, params, notify):
    title = _text_param(params, "title", MAX_TITLE).strip()
    path = _text_param(params, "path", 4096).strip()
    if path:
        # A document the user picked: read here, on this machine, and kept as text.
        real = atoms.resolve_user_path(path)
        content = read_document(real)
        entry = entry_for(title or os.path.basename(real), content, source=real)
    else:
        content = _text_param(params, "content", MAX_CONTENT).strip()
        if not title and not content:
            raise MethodError("标题和内容不能都为空")
        entry = entry_for(title, content)
    entry["created_at"] = _now()

    def add(d):
        if len(d) >= MAX_ITEMS:
            raise MethodError("知识库条目已达上限（%d 条）" % MAX_ITEMS)
        d.append(entry)
    b.knowledge.update(add)
    return {"ok": True, "item": entry}


def _knowledge_hits(b, query, limit):
    """(title, chunk) of the entries that best match `query`, one chunk per entry."""
    wanted = _bigrams(query)
    if not wanted:
        return []
    entries = b.knowledge.read(lambda d: [dict(e) for e in d if isinstance(e, dict)])
    titles = {e.get("id"): e.get("title", "") for e in entries}
    hits, seen = [], set()
    for entry_id, _seq, body, _score in b.knowledge_index.search(entries, query, limit * 4):
        title = titles.get(entry_id, "")
        # Single characters match almost anything; ask for two shared character pairs.
        if entry_id in seen or len(wanted & _bigrams(title + body)) < 2:
            continue
        seen.add(entry_id)
        hits.append((title, body))
        if len(hits) >= limit:
            break
    return hits


def knowledge_search(b, params, notify):
    query = _text_param(params, "query", 2000, required=True, label="query").strip()
    limit = params.get("limit", 5)
    if not isinstance(limit, int) or isinstance(limit, bool) or not 1 <= limit <= 50:
        raise MethodError("参数 limit 必须是 1 到 50 的整数")
    entries = b.knowledge.read(lambda d: [dict(e) for e in d if isinstance(e, dict)])
    by_id = {e.get("id"): e for e in entries}
    items = []
    for entry_id, seq, body, score in b.knowledge_index.search(entries, query, limit):
        entry = by_id.get(entry_id, {})
        items.append({"id": entry_id, "title": entry.get("title", ""), "chunk": seq, "content": body,
                      "score": round(score, 4), "source": entry.get("source", "")})
    return {"ok": True, "items": items}


def knowledge_delete(b, params, notify):
    entry_id = _text_param(params, "id", 100, required=True)

    def remove(d):
        before = len(d)
        d[:] = [e for e in d if not (isinstance(e, dict) and e.get("id") == entry_id)]
        if len(d) == before:
            raise MethodError("未找到知识条目：%s" % entry_id)
    b.knowledge.update(remove)
    return {"ok": True}


def memory_add(b, params, notify):
    target = _text_param(params, "target", 40) or "memory"
    content = _text_param(params, "content", MAX_CONTENT, required=True, label="content").strip()
    if target not in ("memory", "knowledge"):
        raise MethodError("target 只能是 memory 或 knowledge")
    entry = {"id": uuid.uuid4().hex, "content": content, "created_at": _now()}
    store = b.memory
    if target == "knowledge":
        entry["title"] = content[:30]
        store = b.knowledge

    def add(d):
        if len(d) >= MAX_ITEMS:
            raise MethodError("记忆条目已达上限（%d 条）" % MAX_ITEMS)
        d.append(entry)
    store.update(add)
    return {"ok": True, "item": entry}


def memory_list(b, params, notify):
    return {"ok": True, "items": b.memory.read(lambda d: [dict(e) for e in d if isinstance(e, dict)])}


def memory_clear(b, params, notify):
    target = _text_param(params, "target", 40) or "all"
    if target not in ("all", "memory", "knowledge"):
        raise MethodError("target 只能是 all、memory 或 knowledge")
    cleared = 0
    stores = {"memory": [b.memory], "knowledge": [b.knowledge], "all": [b.memory, b.knowledge]}[target]
    for store in stores:
        def clear(d):
            n = len(d)
            d.clear()
            return n
        cleared += store.update(clear)
    return {"ok": True, "cleared": cleared}


# ---------------------------------------------------------------- tools

def _atom_item(a):
    return {"atom_id": a.atom_id, "name": a.name, "description": a.description, "category": a.category,
            "html_template": "/builtin/" + a.atom_id}


def atom_list(b, params, notify):
    return {"ok": True, "items": [_atom_item(a) for a in atoms.ATOMS]}


def tool_list(b, params, notify):
    items = [{"name": a.atom_id, "title": a.name, "description": a.description, "category": a.category,
              "parameters_schema": a.schema(), "html_path": "/tool/" + a.atom_id} for a in atoms.ATOMS]
    return {"ok": True, "items": items}


def run_atom(b, name, args):
    atom = atoms.find(name)
    if atom is None:
        raise MethodError("未找到工具：%s" % name)
    return atom.atom_id, atoms.run(atom, args if args is not None else {}, b)


def tool_run(b, params, notify):
    name = _text_param(params, "name", 200, required=True, label="name")
    try:
        atom_id, output = run_atom(b, name, params.get("args"))
    except (MethodError, atoms.AtomError) as e:
        return _fail(str(e), result={"ok": False, "error": str(e)})
    return {"ok": True, "name": atom_id, "result": {"ok": True, "result": output}}


def auto_tool_list(b, params, notify):
    return {"ok": True, "items": b.auto_tools.read(lambda d: [dict(e) for e in d if isinstance(e, dict)])}


def auto_tool_generate(b, params, notify):
    return auto_tools.generate(b, params, notify)


def auto_tool_last_errors(b, params, notify):
    errors = b.tool_errors.read(lambda d: [dict(e) for e in d if isinstance(e, dict)])
    return {"ok": True, "result": {"errors": errors}}


def dag_generate(b, params, notify):
    return auto_tools.plan(b, params, notify)


def dag_execute(b, params, notify):
    return auto_tools.execute(b, params, notify)


# ---------------------------------------------------------------- lists

def skill_list(b, params, notify):
    stored = b.skills.read(lambda d: [dict(e) for e in d if isinstance(e, dict)])
    return {"ok": True, "items": b.skill_state.read(lambda state: skills.listing(stored, state))}


def skill_toggle(b, params, notify):
    name = _text_param(params, "name", 200, required=True, label="name")
    enabled = params.get("enabled")
    if not isinstance(enabled, bool):
        raise MethodError("参数 enabled 必须是布尔值")

    def toggle(d):
        for skill in d:
            if isinstance(skill, dict) and name in (skill.get("name"), skill.get("id")):
                skill["enabled"] = enabled
                return dict(skill)
        return None
    skill = b.skills.update(toggle)
    if skill is None:
        if not skills.is_built_in(name):
            raise MethodError("未找到技能：%s（当前没有安装任何同名技能）" % name)

        def remember(state):
            state[name] = enabled
        b.skill_state.update(remember)
        skill = {"name": name, "enabled": enabled, "builtin": True}
    return {"ok": True, "item": skill}


DEVICES_UNAVAILABLE = "设备联动不可用：本后端没有手机或平板的配对与连接模块。"


def app_list_devices(b, params, notify):
    items = b.devices.read(lambda d: [dict(e) for e in d if isinstance(e, dict)])
    return {"ok": True, "items": items, "available": False, "reason": DEVICES_UNAVAILABLE}


def _dag_item(dag):
    steps = dag.get("steps") if isinstance(dag.get("steps"), list) else []
    return {"id": dag.get("id", ""), "name": dag.get("name", ""), "description": dag.get("description", ""),
            "kind": "dag", "steps": steps, "step_count": len(steps), "created_at": dag.get("created", 0)}


def pipeline_list(b, params, notify):
    templates = b.pipelines.read(lambda d: [dict(e) for e in d if isinstance(e, dict)])
    dags = b.dags.read(lambda d: [_dag_item(e) for e in d if isinstance(e, dict)])
    return {"ok": True, "items": templates + list(reversed(dags))}


def pipeline_save_template(b, params, notify):
    name = _text_param(params, "name", MAX_TITLE, required=True, label="name").strip()
    dag = params.get("dag")
    if not isinstance(dag, dict):
        raise MethodError("参数 dag 必须是对象")
    steps = dag.get("steps", [])
    if not isinstance(steps, list) or not all(isinstance(s, dict) for s in steps):
        raise MethodError("dag.steps 必须是由对象组成的列表")
    if len(steps) > 500:
        raise MethodError("步骤过多（最多 500 步）")
    description = dag.get("description") if isinstance(dag.get("description"), str) else ""

    def save(d):
        for item in d:
            if isinstance(item, dict) and item.get("name") == name:
                item.update({"steps": steps, "step_count": len(steps), "updated_at": _now(),
                             "description": description[:1000]})
                return dict(item)
        if len(d) >= MAX_ITEMS:
            raise MethodError("流水线模板已达上限")
        item = {"id": uuid.uuid4().hex, "name": name, "description": description[:1000], "kind": "template",
                "steps": steps, "step_count": len(steps), "created_at": _now(), "updated_at": _now()}
        d.append(item)
        return dict(item)
    item = b.pipelines.update(save)
    return {"ok": True, "dag_id": item["id"], "item": item}


def pipeline_rerun(b, params, notify):
    dag_id = _text_param(params, "dag_id", 100, required=True, label="dag_id")
    if b.dags.read(lambda d: any(isinstance(e, dict) and e.get("id") == dag_id for e in d)):
        return auto_tools.execute(b, {"dag_id": dag_id, "variables": params.get("variables") or {}}, notify)
    template = b.pipelines.read(
        lambda d: next((dict(e) for e in d if isinstance(e, dict) and e.get("id") == dag_id), None))
    if template is None:
        return _fail("未找到流水线：%s" % dag_id)
    return auto_tools.run_steps(b, template.get("steps"), params.get("variables") or {})


# ---------------------------------------------------------------- workflows

MAX_SHOT_BYTES = 8 * 1024 * 1024


def _workflow_id(params):
    return _text_param(params, "workflow_id", 100, required=True, label="workflow_id")


def workflow_list(b, params, notify):
    def summaries(d):
        out = []
        for w in d:
            if isinstance(w, dict):
                steps = w.get("steps") if isinstance(w.get("steps"), list) else []
                out.append({"id": w.get("id", ""), "name": w.get("name", ""), "step_count": len(steps),
                            "updatedAt": w.get("updatedAt", 0)})
        return out
    return {"ok": True, "items": b.workflows.read(summaries)}


def _with_workflow(workflow_id, fn):
    def apply(d):
        for w in d:
            if isinstance(w, dict) and w.get("id") == workflow_id:
                result = fn(w, d)
                return result
        raise MethodError("未找到工作流：%s" % workflow_id)
    return apply


def workflow_get(b, params, notify):
    wid = _workflow_id(params)
    wf = b.workflows.read(lambda d: next((copy.deepcopy(w) for w in d if isinstance(w, dict) and w.get("id") == wid), None))
    if wf is None:
        return _fail("未找到工作流：%s" % wid)
    return {"ok": True, "workflow": wf}


def workflow_delete(b, params, notify):
    wid = _workflow_id(params)
    b.workflows.update(_with_workflow(wid, lambda w, d: d.remove(w)))
    b.recorder.remove_shots(wid)
    return {"ok": True}


def workflow_save(b, params, notify):
    wid = _workflow_id(params)
    updates = params.get("updates")
    if not isinstance(updates, dict):
        raise MethodError("参数 updates 必须是对象")
    allowed = {}
    if "steps" in updates:
        if not isinstance(updates["steps"], list) or not all(isinstance(s, dict) for s in updates["steps"]):
            raise MethodError("updates.steps 必须是由对象组成的列表")
        allowed["steps"] = updates["steps"]
    if "name" in updates:
        if not isinstance(updates["name"], str) or not updates["name"].strip():
            raise MethodError("updates.name 必须是非空文本")
        allowed["name"] = updates["name"].strip()[:MAX_TITLE]

    def apply(w, d):
        w.update(allowed)
        w["updatedAt"] = _now()
    b.workflows.update(_with_workflow(wid, apply))
    return {"ok": True}


def _step_change(params, change):
    step_id = _text_param(params, "step_id", 100, required=True, label="step_id")

    def apply(w, d):
        steps = w.get("steps") if isinstance(w.get("steps"), list) else []
        hits = [s for s in steps if isinstance(s, dict) and s.get("id") == step_id]
        if not hits:
            raise MethodError("未找到步骤：%s" % step_id)
        change(steps, hits)
        w["steps"] = steps
        w["updatedAt"] = _now()
    return apply


def workflow_step_update(b, params, notify):
    wid = _workflow_id(params)
    updates = params.get("updates")
    if not isinstance(updates, dict) or not isinstance(updates.get("enabled"), bool):
        raise MethodError("参数 updates.enabled 必须是布尔值")

    def change(steps, hits):
        for s in hits:
            s["enabled"] = updates["enabled"]
    b.workflows.update(_with_workflow(wid, _step_change(params, change)))
    return {"ok": True}


def workflow_step_delete(b, params, notify):
    wid = _workflow_id(params)

    def change(steps, hits):
        steps[:] = [s for s in steps if not any(s is h for h in hits)]
    b.workflows.update(_with_workflow(wid, _step_change(params, change)))
    return {"ok": True}


def workflow_record_start(b, params, notify):
    name = _text_param(params, "name", MAX_TITLE).strip() or "Workflow"
    try:
        rec = b.recorder.start(name)
    except RecorderError as e:
        return _fail(str(e))
    return {"ok": True, "recording": True, "workflow_id": rec.workflow_id}


def workflow_record_status(b, params, notify):
    return b.recorder.status()


def workflow_record_stop(b, params, notify):
    last = b.recorder.stop()
    if last is None:
        return _fail("当前没有正在进行的录制。", step_count=0)
    out = {"ok": True, "step_count": last["step_count"], "workflow_id": last["workflow_id"]}
    if last.get("crashed"):
        out["warning"] = "录制程序意外退出，已保存此前录下的步骤。"
    return out


def workflow_play(b, params, notify):
    wid = _workflow_id(params)
    if b.recorder.status().get("recording"):
        return _fail("正在录制，录制结束后才能回放。", replayed=0, errors=[])
    wf = b.workflows.read(lambda d: next((copy.deepcopy(w) for w in d if isinstance(w, dict) and w.get("id") == wid), None))
    if wf is None:
        return _fail("未找到工作流：%s" % wid, replayed=0, errors=[])
    return b.player.play(wf)


def workflow_screenshot(b, params, notify):
    path = _text_param(params, "path", 4096, required=True, label="path")
    root = os.path.realpath(b.workflow_shots)
    real = os.path.realpath(path)
    # Only the recorder's own screenshots: no other file of the user's can be read this way.
    if not real.startswith(root + os.sep) or not real.endswith(".png"):
        return _fail("不是工作流截图：%s" % path)
    try:
        with open(real, "rb") as f:
            data = f.read(MAX_SHOT_BYTES + 1)
    except OSError:
        return _fail("截图不存在：%s" % path)
    if len(data) > MAX_SHOT_BYTES:
        return _fail("截图过大：%s" % path)
    return {"ok": True, "image_base64": base64.b64encode(data).decode("ascii")}


def voice_recognize(b, params, notify):
    return b.voice.recognize(notify)


def voice_stop(b, params, notify):
    return b.voice.stop()


MODEL_METHODS = ("chat.send", "ai.chat", "ai.list_models", "dag.generate", "dag.execute", "pipeline.rerun")

METHODS = {
    "bridge.ready": bridge_ready,
    "settings.get_all": settings_get_all,
    "settings.set": settings_set,
    "intent.route": intent_route,
    "app.search": app_search,
    "chat.send": chat_send,
    "ai.chat": ai_chat,
    "ai.status": ai_status,
    "ai.list_models": ai_list_models,
    "command.confirm_pending": command_confirm_pending,
    "knowledge.list": knowledge_list,
    "knowledge.add": knowledge_add,
    "knowledge.delete": knowledge_delete,
    "knowledge.search": knowledge_search,
    "memory.add": memory_add,
    "memory.list": memory_list,
    "memory.clear": memory_clear,
    "atom.list": atom_list,
    "tool.list": tool_list,
    "tool.run": tool_run,
    "auto_tool.list": auto_tool_list,
    "auto_tool.generate": auto_tool_generate,
    "auto_tool.last_errors": auto_tool_last_errors,
    "dag.generate": dag_generate,
    "dag.execute": dag_execute,
    "skill.list": skill_list,
    "skill.toggle": skill_toggle,
    "pipeline.list": pipeline_list,
    "pipeline.save_template": pipeline_save_template,
    "pipeline.rerun": pipeline_rerun,
    "app.list_devices": app_list_devices,
    "workflow.list": workflow_list,
    "workflow.get": workflow_get,
    "workflow.delete": workflow_delete,
    "workflow.save": workflow_save,
    "workflow.step_update": workflow_step_update,
    "workflow.step_delete": workflow_step_delete,
    "workflow.record_start": workflow_record_start,
    "workflow.record_status": workflow_record_status,
    "workflow.record_stop": workflow_record_stop,
    "workflow.play": workflow_play,
    "workflow.screenshot": workflow_screenshot,
    "voice.recognize": voice_recognize,
    "voice.stop": voice_stop,
}
