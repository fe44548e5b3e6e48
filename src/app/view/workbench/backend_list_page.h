#pragma once

#include "workbench_texts.h"

#include <QObject>
#include <QVariantList>
#include <functional>

namespace ks {

class BackendClient;

// One of the workbench's list pages (pipelines, skills, devices): what one backend method
// reports, loaded once while the workbench exists, as cards or the page's placeholder.
// A backend that does not answer leaves the placeholder without a word; one that answers
// with ok:false gets its reason shown as a notice, and the placeholder stays.
class BackendListPage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString section READ section CONSTANT)
    Q_PROPERTY(QString emptyTitle READ emptyTitle CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(QString comingSoon READ comingSoon CONSTANT)
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
public:
    enum class Kind { Pipelines, Skills, Devices };
    using Flash = std::function<void(const QString&)>;

    BackendListPage(Kind kind, BackendClient& backend, WorkbenchTexts texts, Flash flash,
                    QObject* parent = nullptr);

    QString kind() const;
    QString method() const;
    QString heading() const;
    QString section() const;
    QString emptyTitle() const;
    QString emptyText() const;
    QString comingSoon() const { return _texts.text(QStringLiteral("comingSoon")); }
    // "loading" (first call not answered yet), "empty" (the placeholder), "filled".
    QString state() const;
    QVariantList cards() const;
    // The backend's reason for an empty list, when it gave one (e.g. why no device can link).
    QString note() const { return _note; }
    const QVariantList& items() const { return _items; }
    bool loaded() const { return _loaded; }

    // The page is drawn: loads its list the first time.
    Q_INVOKABLE void ensureLoaded();
    // Switches skill `index` on or off, then loads the skills again; the switch shows the
    // backend's state after that reload.
    Q_INVOKABLE void toggleSkill(int index, bool enabled);

    // A card's fields from one item (see the members read per kind).
    static QVariantMap card(Kind kind, const QVariantMap& item, const WorkbenchTexts& texts);

signals:
    void changed();

private:
    void _load();

    Kind _kind;
    BackendClient& _backend;
    WorkbenchTexts _texts;
    Flash _flash;
    QVariantList _items;
    QString _note;
    bool _loaded = false;
    bool _waiting = false;
};

} // namespace ks
