#pragma once

#include "app/l10n/text_table.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace ks {

// The parts of the catalogue a lookup by key name is confined to (see text_table.h).
enum class TextTable { Launcher, Capsule, Weather, Screens, Chat, Tray };

// The text catalogue. SZh and SEn are its two variants; a root screen loads one of them
// through SDelegate and screens read it with S::of. Exposed to QML as the context property
// "texts": every plain text is a property (texts.save), every text with parameters an
// invokable function (texts.errorWithMsg(e)).
class S : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isZh READ isZh CONSTANT)
#define KS_TEXT_PROPERTY(key, zh, en) Q_PROPERTY(QString key READ key CONSTANT)
    KS_PLAIN_TEXTS(KS_TEXT_PROPERTY)
#undef KS_TEXT_PROPERTY
public:
    virtual QString languageCode() const = 0;
    bool isZh() const {
        return languageCode() == QLatin1String("zh");
    }

    // The catalogue in use for the screen that holds obj (the Chinese one when none is set).
    static const S& of(const QObject* obj);
    // The two variants, for code that is fixed to one language or has no screen to ask.
    static const S& chinese();
    static const S& english();

    // The text for `key` within `table`; the key itself when that table has no such text.
    QString text(TextTable table, const QString& key) const;
    // The keys of `table`, in catalogue order.
    static QStringList keys(TextTable table);

#define KS_TEXT_ACCESSOR(key, zh, en) QString key() const;
    KS_PLAIN_TEXTS(KS_TEXT_ACCESSOR)
#undef KS_TEXT_ACCESSOR

    Q_INVOKABLE virtual QString timesPerDay(const QString& a) const = 0;
    Q_INVOKABLE virtual QString executeQuery(const QString& a) const = 0;
    Q_INVOKABLE virtual QString createPipelineQuery(const QString& a) const = 0;
    Q_INVOKABLE virtual QString generateNamePattern(const QString& a, const QString& b) const = 0;
    Q_INVOKABLE virtual QString errorWithMsg(const QString& a) const = 0;
    Q_INVOKABLE virtual QString durationSecs(const QString& a) const = 0;
    Q_INVOKABLE virtual QString systemPromptExpert(const QString& a, const QString& b) const = 0;
    Q_INVOKABLE virtual QString placeholderToolNeed(const QString& a) const = 0;
    Q_INVOKABLE virtual QString genFailedWithErr(const QString& a) const = 0;
    Q_INVOKABLE virtual QString toolGeneratedOk2(const QString& a) const = 0;
    Q_INVOKABLE virtual QString toolGeneratedWithPath(const QString& a, const QString& b) const = 0;
    Q_INVOKABLE virtual QString pipelineExecFailed(const QString& a) const = 0;
    Q_INVOKABLE virtual QString pipelineDagReady(const QString& a, const QString& b) const = 0;
    Q_INVOKABLE virtual QString pipelineExecutedOk(const QString& a) const = 0;
    Q_INVOKABLE virtual QString humidityDetail(const QString& a, const QString& b) const = 0;
    Q_INVOKABLE virtual QString vmConnectionFailedWithError(const QString& a) const = 0;

protected:
    using QObject::QObject;

private:
    QString _pick(const char* zh, const char* en) const;
};

// The texts with parameters, as each language writes them.
#define KS_TEXT_OVERRIDES                                                                          \
    QString timesPerDay(const QString& a) const override;                                          \
    QString executeQuery(const QString& a) const override;                                         \
    QString createPipelineQuery(const QString& a) const override;                                  \
    QString generateNamePattern(const QString& a, const QString& b) const override;                \
    QString errorWithMsg(const QString& a) const override;                                         \
    QString durationSecs(const QString& a) const override;                                         \
    QString systemPromptExpert(const QString& a, const QString& b) const override;                 \
    QString placeholderToolNeed(const QString& a) const override;                                  \
    QString genFailedWithErr(const QString& a) const override;                                     \
    QString toolGeneratedOk2(const QString& a) const override;                                     \
    QString toolGeneratedWithPath(const QString& a, const QString& b) const override;              \
    QString pipelineExecFailed(const QString& a) const override;                                   \
    QString pipelineDagReady(const QString& a, const QString& b) const override;                   \
    QString pipelineExecutedOk(const QString& a) const override;                                   \
    QString humidityDetail(const QString& a, const QString& b) const override;                     \
    QString vmConnectionFailedWithError(const QString& a) const override;

class SZh final : public S {
    Q_OBJECT
public:
    using S::S;
    QString languageCode() const override { return QStringLiteral("zh"); }
    KS_TEXT_OVERRIDES
};

class SEn final : public S {
    Q_OBJECT
public:
    using S::S;
    QString languageCode() const override { return QStringLiteral("en"); }
    KS_TEXT_OVERRIDES
};

// Loads the catalogue for a root screen's locale.
class SDelegate {
public:
    // The language code with deprecated ISO 639 codes replaced by their current ones.
    static QString canonicalLanguage(const QString& code);
    static bool isSupported(const QString& languageCode);
    // SEn for "en", SZh for "zh"; nullptr (an error) for anything else. Owned by the caller.
    static S* load(const QString& languageCode, QObject* parent = nullptr);
    static bool shouldReload() { return false; }
};

} // namespace ks
