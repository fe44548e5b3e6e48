#pragma once

#include <QMetaProperty>
#include <QVariant>
#include <vector>

class QObject;

namespace ks {

// Announces the properties of one object through their own change signals, each exactly when
// its value reads differently from the last announcement. For objects whose properties derive
// from several fields (a text shown only while nothing outranks it): change the fields, then
// announce(), and no property is announced that did not change or forgotten that did.
class PropertyAnnouncer {
public:
    // Remembers the current values; call once the object is fully constructed.
    explicit PropertyAnnouncer(QObject* object);

    void announce();

private:
    struct Watched {
        QMetaProperty property;
        QVariant last;
    };
    QObject* _object;
    std::vector<Watched> _watched;
};

} // namespace ks
