#include "platform/linux/desktop_apps_linux.h"

#include "platform/applications.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <memory>

namespace ks::platform {

namespace {

struct GObjectFree {
    void operator()(gpointer p) const { g_object_unref(p); }
};
struct KeyFileFree {
    void operator()(GKeyFile* k) const { g_key_file_free(k); }
};
using AppInfo = std::unique_ptr<GAppInfo, GObjectFree>;
using KeyFile = std::unique_ptr<GKeyFile, KeyFileFree>;

std::string take(gchar* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

std::string localeString(GKeyFile* file, const char* key, const std::string& locale) {
    return take(g_key_file_get_locale_string(file, G_KEY_FILE_DESKTOP_GROUP, key,
                                             locale.empty() ? nullptr : locale.c_str(), nullptr));
}

std::vector<std::string> localeList(GKeyFile* file, const char* key, const std::string& locale) {
    std::vector<std::string> out;
    gchar** list = g_key_file_get_locale_string_list(file, G_KEY_FILE_DESKTOP_GROUP, key,
                                                     locale.empty() ? nullptr : locale.c_str(),
                                                     nullptr, nullptr);
    for (gchar** p = list; p && *p; ++p)
        if (**p)
            out.emplace_back(*p);
    g_strfreev(list);
    return out;
}

} // namespace

std::vector<InstalledApplication> installedApplications(const std::string& locale) {
    std::vector<InstalledApplication> apps;
    // GLib lists each desktop-file id once (the user's own entries hide system ones) and
    // drops entries whose TryExec program is missing.
    GList* all = g_app_info_get_all();
    for (GList* node = all; node; node = node->next) {
        AppInfo info(G_APP_INFO(node->data));
        if (!G_IS_DESKTOP_APP_INFO(info.get()) || !g_app_info_should_show(info.get()))
            continue;
        const char* file = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info.get()));
        const char* id = g_app_info_get_id(info.get());
        if (!file)
            continue;
        KeyFile keys(g_key_file_new());
        if (!g_key_file_load_from_file(keys.get(), file, G_KEY_FILE_KEEP_TRANSLATIONS, nullptr))
            continue;
        InstalledApplication app;
        app.path = file;
        app.id = id ? id : desktopFileId(file);
        app.name = localeString(keys.get(), G_KEY_FILE_DESKTOP_KEY_NAME, locale);
        app.genericName = localeString(keys.get(), G_KEY_FILE_DESKTOP_KEY_GENERIC_NAME, locale);
        app.comment = localeString(keys.get(), G_KEY_FILE_DESKTOP_KEY_COMMENT, locale);
        app.keywords = localeList(keys.get(), "Keywords", locale);
        if (!app.name.empty())
            apps.push_back(std::move(app));
    }
    g_list_free(all); // the entries were released one by one above
    return apps;
}

namespace linux_impl {

namespace {

// The entry as GLib reads it. Entries written by hand often leave out Type (and Name); they
// are taken as the applications they describe, while a Type other than Application (a link,
// a folder) is refused.
GDesktopAppInfo* openEntry(const std::string& path) {
    if (GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(path.c_str()))
        return info;
    KeyFile keys(g_key_file_new());
    if (!g_key_file_load_from_file(keys.get(), path.c_str(), G_KEY_FILE_NONE, nullptr) ||
        !g_key_file_has_group(keys.get(), G_KEY_FILE_DESKTOP_GROUP) ||
        g_key_file_has_key(keys.get(), G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_TYPE,
                           nullptr))
        return nullptr;
    g_key_file_set_string(keys.get(), G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_TYPE,
                          G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
    if (!g_key_file_has_key(keys.get(), G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_NAME,
                            nullptr))
        g_key_file_set_string(keys.get(), G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_NAME,
                              desktopFileId(path).c_str());
    return g_desktop_app_info_new_from_keyfile(keys.get());
}

} // namespace

bool launchDesktopEntry(const std::string& path, std::string* error) {
    AppInfo info(G_APP_INFO(openEntry(path)));
    if (!info) {
        *error = "not an application this desktop can start (missing file, wrong type or "
                 "TryExec program absent): " +
                 path;
        return false;
    }
    if (g_desktop_app_info_get_is_hidden(G_DESKTOP_APP_INFO(info.get()))) {
        *error = "the entry is hidden: " + path;
        return false;
    }
    GError* failure = nullptr;
    std::unique_ptr<GAppLaunchContext, GObjectFree> context(g_app_launch_context_new());
    // GLib expands the field codes, quotes nothing through a shell, honours Terminal=true
    // (the user's terminal) and Path, and hands DBusActivatable entries to the bus.
    if (!g_app_info_launch(info.get(), nullptr, context.get(), &failure)) {
        *error = failure ? failure->message : "could not start " + path;
        g_clear_error(&failure);
        return false;
    }
    return true;
}

} // namespace linux_impl
} // namespace ks::platform
