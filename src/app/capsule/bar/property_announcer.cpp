#include "app/capsule/bar/property_announcer.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>
#include <algorithm>

namespace ks {

PropertyAnnouncer::PropertyAnnouncer(QObject* object) : _object(object) {
    const QMetaObject* meta = object->metaObject();
    // From the object's own class on: QObject's objectName has its own notification.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (p.hasNotifySignal() && p.notifySignal().parameterCount() == 0)
            _watched.push_back({p, p.read(object)});
    }
}

void PropertyAnnouncer::announce() {
    // All values first: a handler of one signal may read the others. A signal shared by two
    // properties goes out once.
    std::vector<QMetaMethod> toEmit;
    for (Watched& w : _watched) {
        QVariant now = w.property.read(_object);
        if (now == w.last)
            continue;
        w.last = std::move(now);
        const QMetaMethod s = w.property.notifySignal();
        if (std::find(toEmit.begin(), toEmit.end(), s) == toEmit.end())
            toEmit.push_back(s);
    }
    for (const QMetaMethod& s : toEmit)
        s.invoke(_object, Qt::DirectConnection);
}

} // namespace ks
