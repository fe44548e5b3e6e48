/*
 * Defines the settings page's row table and the helpers that read, display and validate each row's
 * value. The table is built once, on first use, in page order, from one small factory per row
 * kind. Lookups by section or key scan it in order; settingRow returns pointers into the static
 * list, which is never modified afterwards. Values are read from the settings store with the type
 * of the settings table's default, or from the secret store for secret rows. validateEdit turns an
 * editor's text into the value to store, or into a localized error, according to the row's edit
 * kind.
 */
#include "launcher_settings_rows.h"

#include "app/core/settings/secrets.h"
#include "app/core/settings/settings.h"
#include "app/l10n/launcher_settings_texts.h"

#include <QRegularExpression>
#include <QUrl>
#include <cmath>

namespace ks::mini {

namespace {

using K = RowKind;
using E = EditKind;

// A heading row with no subtitle and no key, so settingRow never finds it.
SettingRow group(const char* section, const char* icon, const char* title) {
    return {section, K::Group, icon, title, nullptr, nullptr};
}

// A switch row; passing soon as true shows it disabled.
SettingRow toggle(const char* section, const char* icon, const char* title, const char* subtitle,
                  const char* key, bool soon = false) {
    SettingRow r{section, K::Switch, icon, title, subtitle, key};
    r.soon = soon;
    return r;
}

// min and max are read only by the Integer and Decimal checks; choices names the text key used by
// Choice rows.
SettingRow chevron(const char* section, const char* icon, const char* title, const char* key,
                   E edit, double min = 0, double max = 0, const char* choices = nullptr) {
    return {section, K::Chevron, icon, title, nullptr, key, edit, min, max, choices};
}

// An informational row with no key and edit kind None, so it can be neither toggled nor edited.
SettingRow info(const char* section, const char* icon, const char* title, const char* subtitle) {
    return {section, K::Info, icon, title, subtitle, nullptr};
}

// Every hotkey row belongs to the hotkey section and uses the keyboard icon.
SettingRow hotkey(const char* title, const char* key) {
    return {"hotkey", K::Hotkey, "keyboard", title, nullptr, key};
}

const QList<SettingRow>& table() {
    // The lambda runs once; static initialization makes the first concurrent callers wait for it.
    static const QList<SettingRow> rows = [] {
        QList<SettingRow> t{
            group("general", "rocket", "grpStart"),
            toggle("general", "power", "startOnBoot", "startOnBootDesc", "start_on_boot"),
            toggle("general", "visibility_off", "silentStart", "silentStartDesc", "silent_start",
                   true),
            toggle("general", "dns", "bridgeAutoStart", "bridgeAutoStartDesc", "bridge_auto_start",
                   true),
            toggle("general", "update", "autoUpdate", "autoUpdateDesc", "auto_update", true),
            group("general", "window", "grpWindow"),
            toggle("general", "minimize", "minimizeToTray", "minimizeToTrayDesc",
                   "minimize_to_tray"),
            toggle("general", "close", "closeToTray", "closeToTrayDesc", "close_to_tray"),
            toggle("general", "tray", "trayIcon", "trayIconDesc", "tray_icon"),
            toggle("general", "blur", "blurHide", "blurHideDesc", "blur_hide"),
            toggle("general", "position", "rememberPosition", "rememberPositionDesc",
                   "window_remember_position"),
            group("general", "search", "grpSearch"),
            toggle("general", "folder", "localSearch", "localSearchDesc", "local_search_enabled"),
            toggle("general", "bolt", "everythingAutoStart", "everythingAutoStartDesc",
                   "everything_auto_start", true),
            toggle("general", "apps", "searchApps", "searchAppsDesc", "search_app_results"),
            toggle("general", "file", "searchFiles", "searchFilesDesc", "search_file_results"),
            toggle("general", "build", "searchTools", "searchToolsDesc", "search_tool_results"),
            toggle("general", "fuzzy", "fuzzySearch", "fuzzySearchDesc", "fuzzy_search"),
            toggle("general", "translate", "pinyinSearch", "pinyinSearchDesc", "pinyin_search"),
            group("general", "language", "grpLanguage"),
        };
        // Built as an info row, then turned into a chevron, so it keeps a subtitle and a null key.
        // shownValue gives keyless chevrons fixed text, and soon keeps the row disabled.
        SettingRow language = info("general", "language", "language", "languageDesc");
        language.kind = K::Chevron;
        language.soon = true;
        t.append(language);
        // Kind None: the value is shown but can never be edited.
        t.append(chevron("general", "folder", "dataFolder", "core_dir", E::None));

        t.append(group("model", "psychology", "grpAiModel"));
        t.append(chevron("model", "cloud", "aiProvider", "ai_provider", E::Choice, 0, 0,
                         "choicesAiProvider"));
        t.append(chevron("model", "model", "aiModel", "ai_model", E::Text));
        t.append(chevron("model", "link", "aiBaseUrl", "ai_base_url", E::Url));
        t.append(chevron("model", "key", "aiApiKey", "ai_api_key", E::Secret));
        t.append(toggle("model", "stream", "aiStream", "aiStreamDesc", "ai_stream"));
        // Temperature accepts 0 to 2 and is kept to one decimal.
        t.append(
            chevron("model", "thermostat", "aiTemperature", "ai_temperature", E::Decimal, 0, 2));
        // Max tokens accepts whole numbers from 1 to 128000.
        t.append(
            chevron("model", "numbers", "aiMaxTokens", "ai_max_tokens", E::Integer, 1, 128000));
        t.append(group("model", "mic", "grpVoice"));
        t.append(chevron("model", "mic", "voiceProvider", "voice_asr_provider", E::Choice, 0, 0,
                         "choicesVoice"));
        t.append(chevron("model", "key", "baiduApiKey", "baidu_asr_api_key", E::Secret));
        t.append(chevron("model", "key", "baiduSecretKey", "baidu_asr_secret_key", E::Secret));
        t.append(group("model", "proxy", "grpProxy"));
        t.append(toggle("model", "proxy", "sysProxy", "sysProxyDesc", "sys_proxy"));
        t.append(chevron("model", "proxy", "manualProxy", "manual_proxy", E::Proxy));

        t.append(group("hotkey", "keyboard", "grpHotkeys"));
        t.append(hotkey("hkShowHide", "hotkey_show_hide"));
        t.append(hotkey("hkVoice", "hotkey_screenshot"));
        t.append(hotkey("hkOcr", "hotkey_clipboard"));
        t.append(hotkey("hkAi", "hotkey_ai"));
        t.append(
            toggle("hotkey", "keyboard", "hkDoubleCtrl", "hkDoubleCtrlDesc", "hotkey_double_ctrl"));

        t.append(group("theme", "palette", "grpAppearance"));
        SettingRow mode = chevron("theme", "contrast", "appearanceMode", "appearance", E::None);
        mode.soon = true;
        t.append(mode);
        // Opacity accepts 30 to 100, and shownValue adds a percent sign.
        t.append(
            chevron("theme", "opacity", "opacity", "mini_window_opacity", E::Integer, 30, 100));
        t.append(toggle("theme", "animation", "animation", "animationDesc", "animation"));
        t.append(group("theme", "capsule", "grpCapsule"));
        SettingRow size = chevron("theme", "capsule", "capsuleSize", "capsule_size", E::None);
        size.soon = true;
        t.append(size);
        t.append(chevron("theme", "palette", "lineColor", "theme_color", E::Color));
        t.append(group("theme", "dashboard", "grpCards"));
        t.append(toggle("theme", "schedule", "capClock", "capClockDesc", "cap_clock"));
        t.append(toggle("theme", "weather", "capWeather", "capWeatherDesc", "cap_weather"));
        t.append(toggle("theme", "checklist", "capTodo", "capTodoDesc", "cap_todo", true));
        t.append(toggle("theme", "timer", "capPomodoro", "capPomodoroDesc", "cap_pomodoro", true));
        t.append(
            toggle("theme", "calendar", "capCalendar", "capCalendarDesc", "cap_calendar", true));
        t.append(toggle("theme", "work", "capOffwork", "capOffworkDesc", "cap_offwork", true));

        t.append(group("about", "storage", "grpData"));
        // The about section's rows have no keys, so toggle, edit and settingRow never reach them.
        t.append(info("about", "cleaning", "clearCache", "clearCacheDesc"));
        t.append(info("about", "description", "exportLogs", "exportLogsDesc"));
        t.append(info("about", "download", "exportData", "exportDataDesc"));
        t.append(group("about", "link", "grpLinks"));
        t.append(info("about", "update", "checkUpdate", "checkUpdateDesc"));
        t.append(info("about", "feedback", "feedback", "feedbackDesc"));
        t.append(info("about", "shield", "privacy", nullptr));
        t.append(info("about", "article", "terms", nullptr));
        return t;
    }();
    return rows;
}

// Fixed notation with the given number of decimals: (0.8, 1) gives "0.8" and (128000, 0) gives
// "128000".
QString numberText(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

} // namespace

// The names and their order match the section keys the page looks up for titles and icons.
const QStringList& settingSections() {
    static const QStringList sections{"general", "model", "hotkey", "theme", "about"};
    return sections;
}

// Returns copies of the table's rows; an empty section returns every row.
QList<SettingRow> settingRows(const QString& section) {
    QList<SettingRow> out;
    for (const SettingRow& r : table())
        if (section.isEmpty() || section == QLatin1String(r.section))
            out.append(r);
    return out;
}

// The first row with this key; keyless rows are skipped. The pointer refers into the static table.
const SettingRow* settingRow(const QString& key) {
    for (const SettingRow& r : table())
        if (r.key && key == QLatin1String(r.key))
            return &r;
    return nullptr;
}

// For example, choice text "A|B" gives ["A", "B"]. A row without choices gives an empty list, so
// no Choice value can pass validation for it.
QStringList choicesOf(const SettingRow& row) {
    return row.choices ? stext(row.choices).split(u'|') : QStringList();
}

// The type of the default decides the getter. Any default that is neither Bool nor Double,
// including a missing one, is read as a string with the default's toString as fallback, which is
// empty for non-string values.
QJsonValue storedValue(const SettingRow& row) {
    const QString key = QLatin1String(row.key);
    const QJsonValue fallback = KSSettings::defaultValue(key);
    switch (fallback.type()) {
    case QJsonValue::Bool:
        return KSSettings::getBool(key, fallback.toBool());
    case QJsonValue::Double:
        return KSSettings::getDouble(key, fallback.toDouble());
    default:
        return KSSettings::getString(key, fallback.toString());
    }
}

// A value that is not a JSON bool, such as a string, reads as false.
bool switchValue(const SettingRow& row) {
    return storedValue(row).toBool();
}

// A keyless chevron (the language row) shows a fixed text; any other keyless row shows nothing.
QString shownValue(const SettingRow& row) {
    if (row.kind == RowKind::Chevron && !row.key)
        return stext("choiceChinese");
    if (!row.key)
        return {};
    switch (row.edit) {
    case EditKind::Secret:
        // A fixed mask: neither the key's characters nor its length show.
        return KSScrets::get(QLatin1String(row.key)).isEmpty() ? stext("notConfigured")
                                                               : stext("secretMask");
    // One decimal always: 0.8 shows as "0.8" and 1 shows as "1.0".
    case EditKind::Decimal:
        return numberText(storedValue(row).toDouble(), 1);
    // Rounded to a whole number: an opacity of 85 shows as "85%", while other integer rows show no
    // unit.
    case EditKind::Integer: {
        const QString value = QString::number(qRound(storedValue(row).toDouble()));
        return qstrcmp(row.key, "mini_window_opacity") == 0 ? value + u'%' : value;
    }
    // An empty proxy or URL shows the not-configured text instead of a blank.
    case EditKind::Proxy:
    case EditKind::Url: {
        const QString value = storedValue(row).toString();
        return value.isEmpty() ? stext("notConfigured") : value;
    }
    default:
        return storedValue(row).toString();
    }
}

// Numbers are formatted explicitly because QJsonValue::toString gives an empty string for a
// number; the remaining kinds store strings.
QString editorText(const SettingRow& row) {
    if (row.edit == EditKind::Secret)
        return {};
    if (row.edit == EditKind::Integer)
        return QString::number(qRound(storedValue(row).toDouble()));
    if (row.edit == EditKind::Decimal)
        return numberText(storedValue(row).toDouble(), 1);
    return storedValue(row).toString();
}

// Every kind checks the trimmed text except Secret, which keeps the raw text.
EditResult validateEdit(const SettingRow& row, const QString& raw) {
    const QString value = raw.trimmed();
    auto fail = [](const QString& why) {
        return EditResult{false, {}, why};
    };
    // For opacity this fills the message with "30" and "100".
    auto range = [&row] {
        return stext("errRange").arg(numberText(row.min, 0), numberText(row.max, 0));
    };
    switch (row.edit) {
    case EditKind::None:
        // Display-only rows never pass, even if an editor were opened for them.
        return fail(stext("comingSoon"));
    case EditKind::Text:
        if (value.isEmpty())
            return fail(stext("errEmpty"));
        return {true, value, {}};
    // After trimming, the value must equal one of the listed choices exactly; the error reuses the
    // empty-value text.
    case EditKind::Choice:
        if (!choicesOf(row).contains(value))
            return fail(stext("errEmpty"));
        return {true, value, {}};
    case EditKind::Secret:
        // Kept as typed: a key's spaces are the user's business.
        return {true, raw, {}};
    // An empty value passes, which clears the setting. Anything else must parse strictly and have
    // a host and an http or https scheme; a schemeless "host/v1" has no host and fails.
    case EditKind::Url: {
        if (value.isEmpty())
            return {true, value, {}};
        const QUrl url(value, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty() ||
            (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
            return fail(stext("errUrl"));
        return {true, value, {}};
    }
    // The range is checked before rounding to one decimal: 1.25 becomes 1.3, and 2.04 passes as
    // 2.0.
    case EditKind::Decimal: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            return fail(stext("errNumber"));
        if (number < row.min || number > row.max)
            return fail(stext("errRange").arg(numberText(row.min, 0), numberText(row.max, 0)));
        // Stored with the one decimal the row shows.
        return {true, std::round(number * 10) / 10, {}};
    }
    // toInt refuses "12.5" and "1e3". The int is compared with the row's double bounds.
    case EditKind::Integer: {
        bool ok = false;
        const int number = value.toInt(&ok);
        if (!ok)
            return fail(stext("errNumber"));
        if (number < row.min || number > row.max)
            return fail(range());
        return {true, number, {}};
    }
    // Exactly '#' and six hex digits, stored in upper case: "#1a2b3c" becomes "#1A2B3C".
    case EditKind::Color: {
        static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        if (!hex.match(value).hasMatch())
            return fail(stext("errColor"));
        return {true, value.toUpper(), {}};
    }
    case EditKind::Proxy: {
        if (value.isEmpty())
            return {true, value, {}};
        static const QRegularExpression form(QStringLiteral("^([A-Za-z0-9.\\-]+):([0-9]+)$"));
        const QRegularExpressionMatch m = form.match(value);
        if (!m.hasMatch())
            return fail(stext("errProxy"));
        bool ok = false;
        // A port of 0 or 70000 fails the range check, and a digit string too long for an int fails
        // toInt; both give the port error.
        const int port = m.captured(2).toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return fail(stext("errPort"));
        return {true, value, {}};
    }
    }
    // Reached only for an edit value outside the enum's listed kinds.
    return fail(stext("errEmpty"));
}

} // namespace ks::mini
