"""Skills: named system prompts the chat turn takes on when a request starts with the name.

Three come with the backend; skills.json may add more (installed by hand or another
component). Switching a built-in skill on or off is remembered in skill_state.json, so the
built-in texts themselves can change with an update without losing the user's choice.
"""

BUILT_IN = (
    {"name": "翻译", "description": "在中文和其他语言之间互译，保留原文格式",
     "prompt": "你是专业翻译。把用户给的文字翻译成目标语言：原文是中文就译成英文，否则译成中文；"
               "用户指明了目标语言时照做。只输出译文，保留原有的段落、列表和代码格式。"},
    {"name": "总结", "description": "把长文压缩成要点",
     "prompt": "你擅长归纳。用简洁的要点总结用户给的内容：先一句话概括，再列出三到七个要点，"
               "保留关键数字、名称和结论，不添加原文没有的信息。"},
    {"name": "代码解释", "description": "逐段说明一段代码做什么、有什么风险",
     "prompt": "你是资深程序员。解释用户给的代码：先说明整体用途，再按段落说明关键逻辑，"
               "最后指出可能的错误、边界情况和安全风险。使用用户所用的语言回答。"},
)

SEPARATORS = ("：", ":", " ")


def listing(stored, state):
    """Skills for skill.list: the stored ones as they are, then the built-in ones."""
    items = [dict(s) for s in stored if isinstance(s, dict)]
    names = {s.get("name") for s in items}
    for skill in BUILT_IN:
        if skill["name"] in names:
            continue
        enabled = state.get(skill["name"])
        items.append({"name": skill["name"], "description": skill["description"],
                      "enabled": enabled if isinstance(enabled, bool) else True, "builtin": True})
    return items


def is_built_in(name):
    return any(skill["name"] == name for skill in BUILT_IN)


def prompt_for(message, stored, state):
    """(skill name, system prompt, request without the name) when `message` calls an enabled skill."""
    text = message.lstrip()
    for skill in listing(stored, state):
        name = skill.get("name")
        if not isinstance(name, str) or not name or skill.get("enabled") is False:
            continue
        prompt = skill.get("prompt")
        if not isinstance(prompt, str):
            prompt = next((b["prompt"] for b in BUILT_IN if b["name"] == name), "")
        if not prompt:
            continue
        for sep in SEPARATORS:
            if text.startswith(name + sep) and text[len(name) + len(sep):].strip():
                return name, prompt, text[len(name) + len(sep):].strip()
    return None
