#pragma once

#include <QObject>
#include <QVariantAnimation>
#include <QVariantMap>
#include <functional>

namespace ks {

struct MiniWindowDeps;

// The launcher window's size: a 720 px wide, 64 px bar while there is nothing to show and a
// 530 px sheet otherwise, its top edge fixed a quarter down the work area. A change of size
// class animates the height over 220 ms and sets the exact final size once more 400 ms later.
class LauncherGeometry : public QObject {
    Q_OBJECT
public:
    static constexpr int kWidth = 720;
    static constexpr int kCompactHeight = 64;
    static constexpr int kExpandedHeight = 530;
    static constexpr int kHeightAnimMs = 220;
    // One frame of the growing animation, skipped at its start.
    static constexpr int kFirstStepMs = 16;
    static constexpr int kHeightResetMs = 400;

    // What the size depends on, read at every sync.
    struct State {
        bool compact = true;
        QString text;
        bool isTool = false;
        bool isFunc = false;
        bool hasTag = false;
    };

    LauncherGeometry(const MiniWindowDeps& deps, std::function<State()> state,
                     QObject* parent = nullptr);
    ~LauncherGeometry() override;

    // The last applied size class.
    bool compact() const { return _compact; }
    double windowHeight() const { return _windowHeight; }

    // The first frame is drawn: reads the work area, then applies the size.
    // Built while folded: the parked window takes the bar's size now, so the hotkey brings it
    // up where and as large as it is drawn, not as the last sheet was (one tall empty frame).
    void parkAsBar();
    void firstFrame();
    void _syncWindowHeight();
    void _applyMiniBounds(bool compact);
    void _applyMiniBoundsHeight(double h);

signals:
    void compactChanged();
    void windowHeightChanged();

private:
    const MiniWindowDeps& _deps;
    std::function<State()> _state;
    QVariantAnimation _heightAnim;
    quint64 _heightTimer = 0;
    bool _compact = true;
    double _windowHeight = kCompactHeight;
    QVariantMap _area;
};

} // namespace ks
