#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <optional>

namespace ks {

// The launcher's three backend lists: the user's skills (`skill.list`, switched on and off with
// `skill.toggle`), pipeline runs and templates (`pipeline.list`; run again, save as a template)
// and recorded workflows (`workflow.list`; open, play, delete). A failed or empty answer keeps
// the list shown before; the loading flags are cleared whatever the answer.
class LauncherLists : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each launcher owns its lists")
    Q_PROPERTY(QVariantList skills READ skills NOTIFY changed)
    Q_PROPERTY(QVariantList pipelines READ pipelines NOTIFY changed)
    Q_PROPERTY(QVariantList automation READ automation NOTIFY changed)
    Q_PROPERTY(bool loadingSkills READ loadingSkills NOTIFY changed)
    Q_PROPERTY(bool loadingPipelines READ loadingPipelines NOTIFY changed)
    Q_PROPERTY(bool loadingAutomation READ loadingAutomation NOTIFY changed)
    // The workflow opened in the automation list ({id, name, steps}); empty when none.
    Q_PROPERTY(QVariantMap openWorkflow READ openWorkflow NOTIFY changed)
    Q_PROPERTY(QVariantMap t READ texts CONSTANT)
public:
    using Reply = std::function<void(const std::optional<QVariantMap>&)>;
    // The launcher's safeRpc: method, params, error title, answer (nullopt on failure).
    using Rpc = std::function<void(const QString&, const QVariantMap&, const QString&, Reply)>;
    // A short outcome on the capsule.
    using Notify = std::function<void(const QString&)>;

    LauncherLists(Rpc rpc, Notify notify, QObject* parent = nullptr);

    // The shapes the pages draw, one map per item (titles, lines, state).
    QVariantList skills() const;
    QVariantList pipelines() const;
    QVariantList automation() const;
    bool loadingSkills() const { return _loading[Skills]; }
    bool loadingPipelines() const { return _loading[Pipelines]; }
    bool loadingAutomation() const { return _loading[Automation]; }
    QVariantMap openWorkflow() const { return _open; }
    QVariantMap texts() const;

    // The list of a function page: "entrySkills", "entryPipeline" or "entryAutomation".
    Q_INVOKABLE void load(const QString& page);
    Q_INVOKABLE void toggleSkill(int index);
    // Runs the pipeline again; the list is loaded again afterwards, also when it failed.
    Q_INVOKABLE void rerunPipeline(int index);
    Q_INVOKABLE void saveAsTemplate(int index);
    Q_INVOKABLE void openWorkflowAt(int index);
    Q_INVOKABLE void closeWorkflow();
    Q_INVOKABLE void playWorkflow(int index);
    Q_INVOKABLE void deleteWorkflow(int index);

signals:
    void changed();

private:
    enum List { Skills, Pipelines, Automation, ListCount };
    void _load(List list);
    QVariantMap _item(List list, int index) const;

    Rpc _rpc;
    Notify _notify;
    QVariantList _items[ListCount];
    bool _loading[ListCount] = {false, false, false};
    QVariantMap _open;
};

} // namespace ks
