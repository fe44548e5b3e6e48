#pragma once

#include "app/capsule/main/capsule_state.h"

#include <QHash>
#include <QString>
#include <functional>

namespace ks {

// The capsule state of one main window: mode, current pill and its content, and the actions
// behind the capsule's buttons. The shell owns it; the controller works on it.
class CapsuleData {
public:
    PillState pillState = PillState::Idle;
    CapsuleMode mode = CapsuleMode::Capsule;
    QString musicTitle;
    QString musicArtist;
    double musicProgress = 0.0; // 0..1
    bool musicPlaying = false;
    QString pillText;

    // A later registration for the same id replaces the earlier one.
    void registerButton(const QString& id, std::function<void()> action);
    // True when an action was registered for `id` and has been run.
    bool handleButton(const QString& id);
    void unregisterButton(const QString& id);

private:
    QHash<QString, std::function<void()>> _buttons;
};

} // namespace ks
