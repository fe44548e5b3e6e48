#pragma once

#include "mini_catalogue.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace ks {

// The launcher's workflow editor: catalogue tools chained in order and saved to the backend as
// a pipeline template (`pipeline.save_template`). The steps and the name live as long as the
// launcher screen, also while the editor's tab is closed.
class LauncherWorkflow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each launcher owns its workflow editor")
    Q_PROPERTY(QStringList steps READ steps NOTIFY changed)
    // One map per step: number, key, label, icon, tint, canUp, canDown.
    Q_PROPERTY(QVariantList stepRows READ stepRows NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    // The add-step menu: caption rows ({caption}) and tool rows ({key, label, icon, tint}).
    Q_PROPERTY(QVariantList menu READ menu NOTIFY changed)
    // A message bar after a failed save: {text, kind: "warning" | "error"}; empty otherwise.
    Q_PROPERTY(QVariantMap message READ message NOTIFY changed)
    Q_PROPERTY(QVariantMap t READ texts CONSTANT)
public:
    using Reply = std::function<void(const std::optional<QVariantMap>&)>;
    using Fail = std::function<void(const QString& reason)>;
    // The launcher's safeRpc: no answer at all yields nullopt, an answer that failed `Fail`.
    using Rpc =
        std::function<void(const QString&, const QVariantMap&, const QString&, Reply, Fail)>;
    using Notify = std::function<void(const QString&)>;
    using Catalogue = std::function<QList<mini::ToolRecord>()>;

    LauncherWorkflow(Catalogue catalogue, Rpc rpc, Notify notify, QObject* parent = nullptr);

    QStringList steps() const { return _steps; }
    QVariantList stepRows() const;
    QString name() const { return _name; }
    QVariantList menu() const;
    QVariantMap message() const { return _message; }
    QVariantMap texts() const;

    // What `pipeline.save_template` is sent for the current steps and name.
    QVariantMap saveParams() const;
    // The palette colour of a catalogue colour index (index modulo 5).
    static QString tint(int colorIndex);

    Q_INVOKABLE void setName(const QString& name);
    Q_INVOKABLE void addStep(const QString& key);
    Q_INVOKABLE void moveUp(int index);
    Q_INVOKABLE void moveDown(int index);
    Q_INVOKABLE void removeStep(int index);
    Q_INVOKABLE void clear();
    Q_INVOKABLE void save();
    Q_INVOKABLE void dismissMessage();

signals:
    void changed();

private:
    const mini::ToolRecord* _find(const QString& key, const QList<mini::ToolRecord>& all) const;

    Catalogue _catalogue;
    Rpc _rpc;
    Notify _notify;
    QStringList _steps;
    QString _name;
    QVariantMap _message;
};

} // namespace ks
