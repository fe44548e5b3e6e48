#pragma once

#include <QLocale>
#include <QObject>
#include <QString>

namespace ks {

// The text catalogue. SZh and SEn are its two variants; a root screen loads one of them
// through SDelegate and screens read it with S::of. Exposed to QML as the context property
// "texts".
class S : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isZh READ isZh CONSTANT)
    Q_PROPERTY(QString clickToolToAddStep READ clickToolToAddStep CONSTANT)
    Q_PROPERTY(QString addStepClickTool READ addStepClickTool CONSTANT)
    Q_PROPERTY(QString pipelineNameHint READ pipelineNameHint CONSTANT)
    Q_PROPERTY(QString clear READ clear CONSTANT)
    Q_PROPERTY(QString workflowEditor READ workflowEditor CONSTANT)
    Q_PROPERTY(QString save READ save CONSTANT)
public:
    virtual QString languageCode() const = 0;
    bool isZh() const { return languageCode() == QLatin1String("zh"); }

    // The catalogue in use for the screen that holds obj (the Chinese one when none is set).
    static const S& of(const QObject* obj);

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

    virtual QString clickToolToAddStep() const = 0;
    virtual QString addStepClickTool() const = 0;
    virtual QString pipelineNameHint() const = 0;
    virtual QString clear() const = 0;
    virtual QString workflowEditor() const = 0;
    virtual QString save() const = 0;

protected:
    using QObject::QObject;
};

// Every text of the catalogue, as each language overrides it.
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
    QString clickToolToAddStep() const override;                                                   \
    QString addStepClickTool() const override;                                                     \
    QString pipelineNameHint() const override;                                                     \
    QString clear() const override;                                                                \
    QString workflowEditor() const override;                                                       \
    QString save() const override;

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
