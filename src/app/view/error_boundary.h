#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ks {

// Keeps the first UI error reported while its view is on screen, so the view can show the
// error panel instead of its child until "重试". Creating one makes it the process's UI error
// handler.
class ErrorBoundaryState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
public:
    explicit ErrorBoundaryState(QObject* parent = nullptr);

    bool onScreen() const { return _onScreen; }
    void setOnScreen(bool value);
    bool hasError() const { return _hasError; }
    QString errorText() const { return _errorText; }

    Q_INVOKABLE void report(const QString& text);
    Q_INVOKABLE void retry();

signals:
    void onScreenChanged();
    void errorChanged();

private:
    bool _onScreen = true;
    bool _hasError = false;
    QString _errorText;
};

} // namespace ks
