"""Backend-side preferences: the workbench's settings page reads and writes these."""

import os

from .storage import JsonStore

# Preferences the workbench shows, with the values a fresh install starts from.
PREFERENCE_DEFAULTS = {
    "auto_start": False,
    "min_to_tray": True,
    "hotkey_enabled": True,
    "local_mode": True,
    "sound_enabled": True,
    "notify_enabled": True,
    "thinking_expanded": False,
    "security_level": "标准",
    "font_size": "中",
    "lang": "简体中文",
    "model_provider": "DeepSeek",
    "theme": "浅色",
}

# Settings only this backend uses: the model endpoint, the confirmation time-out and the
# speech-recognition service with its keys.
BACKEND_DEFAULTS = {
    "confirm_timeout": 60,
    "ai_base_url": "",
    "ai_model": "",
    "ai_api_key": "",
    "voice_asr_provider": "百度语音",
    "baidu_asr_api_key": "",
    "baidu_asr_secret_key": "",
}

DEFAULTS = dict(PREFERENCE_DEFAULTS)
DEFAULTS.update(BACKEND_DEFAULTS)

SECRET_KEYS = ("ai_api_key", "baidu_asr_api_key", "baidu_asr_secret_key")

MAX_TEXT = 2048

# Well-known OpenAI-compatible endpoints for the providers the settings page offers.
PROVIDER_ENDPOINTS = {
    "DeepSeek": ("https://api.deepseek.com/v1", "deepseek-chat"),
    "OpenAI": ("https://api.openai.com/v1", "gpt-4o-mini"),
    "智谱": ("https://open.bigmodel.cn/api/paas/v4", "glm-4-flash"),
    "通义千问": ("https://dashscope.aliyuncs.com/compatible-mode/v1", "qwen-turbo"),
}


class SettingsError(ValueError):
    pass


def mask_secret(value):
    """What a reader may see of a secret: whether it is set, and its last four characters."""
    if not value:
        return ""
    if len(value) < 12:
        return "****"
    return "****" + value[-4:]


INT_RANGE = (1, 3600)


def _fits(key, value):
    """Whether a stored value has the type (and range) `set` would have accepted for key."""
    default = DEFAULTS[key]
    if isinstance(default, bool):
        return isinstance(value, bool)
    if isinstance(default, int):
        return (isinstance(value, int) and not isinstance(value, bool)
                and INT_RANGE[0] <= value <= INT_RANGE[1])
    return isinstance(value, str) and len(value) <= MAX_TEXT


def effective(key, stored):
    """The value a reader gets: the stored one when it fits its key, else the default.

    The file is hand-editable; one wrong-typed value must not break every caller of that
    key until someone fixes it. The stored value is left as it is.
    """
    if key not in DEFAULTS:
        return stored
    return stored if stored is not None and _fits(key, stored) else DEFAULTS[key]


class Settings:
    def __init__(self, path):
        self._store = JsonStore(path, dict)
        # Secrets live in memory only: the program keeps them protected on its side and hands
        # them over after each start, so no file of this backend ever holds one in the clear.
        # A value an older version wrote to the file is still read until it is replaced.
        self._secrets = {}

    def get(self, key):
        if key in SECRET_KEYS and key in self._secrets:
            return self._secrets[key]
        return effective(key, self._store.read(lambda d: d.get(key)))

    def all_masked(self):
        """Every setting with its effective value; secrets masked."""
        def snapshot(d):
            out = {}
            for key in DEFAULTS:
                value = effective(key, d.get(key))
                if key in SECRET_KEYS:
                    value = mask_secret(self._secrets.get(key, value))
                out[key] = value
            return out
        values = self._store.read(snapshot)
        values["ai_api_key_set"] = bool(self.get("ai_api_key"))
        return values

    def set(self, key, value):
        """Validate and store one setting. Returns the value as stored."""
        if not isinstance(key, str) or key not in DEFAULTS:
            raise SettingsError("未知的设置项：%s" % (key if isinstance(key, str) else repr(key)))
        default = DEFAULTS[key]
        if isinstance(default, bool):
            if not isinstance(value, bool):
                raise SettingsError("设置项 %s 需要布尔值（true 或 false）" % key)
        elif isinstance(default, int):
            if isinstance(value, bool) or not isinstance(value, int):
                raise SettingsError("设置项 %s 需要整数" % key)
            if not INT_RANGE[0] <= value <= INT_RANGE[1]:
                raise SettingsError("设置项 %s 超出范围（%d 到 %d 秒）" % ((key,) + INT_RANGE))
        else:
            if not isinstance(value, str):
                raise SettingsError("设置项 %s 需要文本" % key)
            value = value.strip()
            if len(value) > MAX_TEXT:
                raise SettingsError("设置项 %s 过长（最多 %d 个字符）" % (key, MAX_TEXT))
            if key in SECRET_KEYS and value and value == mask_secret(self.get(key)):
                # A client echoing back the masked form must not overwrite the real secret.
                return value
            if key == "ai_base_url" and value and not value.lower().startswith(("http://", "https://")):
                raise SettingsError("ai_base_url 必须以 http:// 或 https:// 开头")

        if key in SECRET_KEYS:
            self._secrets[key] = value

            def forget(d):
                d.pop(key, None)
            if self._store.read(lambda d: key in d):
                self._store.update(forget)
            return mask_secret(value)

        def apply(d):
            d[key] = value
        self._store.update(apply)
        return value

    def endpoint(self):
        """(base_url, model, api_key, local_mode) of the chat endpoint; environment wins."""
        base = os.environ.get("KESTROVA_AI_BASE_URL", "").strip() or self.get("ai_base_url")
        model = os.environ.get("KESTROVA_AI_MODEL", "").strip() or self.get("ai_model")
        key = os.environ.get("KESTROVA_AI_API_KEY", "").strip() or self.get("ai_api_key")
        local_mode = bool(self.get("local_mode"))
        if not base and key:
            # A key alone means: use the chosen provider's public endpoint.
            provider = PROVIDER_ENDPOINTS.get(self.get("model_provider"))
            if provider:
                base = provider[0]
                model = model or provider[1]
        return base, model, key, local_mode
