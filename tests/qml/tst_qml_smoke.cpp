#include "app/l10n/strings.h"
#include "qml_scan.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

extern void qml_register_types_Kestrova();

// Loads every QML view of the module in a real window and fails on any QML warning, which is
// how missing runtime modules and broken bindings show up.
class TstQmlSmoke : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qml_register_types_Kestrova(); }

    void loads_data() {
        QTest::addColumn<QString>("file");
        const QStringList files = ks::test::scannedQmlFiles();
        QVERIFY(!files.isEmpty());
        for (const QString& f : files)
            QTest::newRow(qPrintable(f)) << f;
    }
    void loads() {
        QFETCH(QString, file);
        QQmlEngine engine;
        engine.addImportPath("qrc:/qt/qml");
        ks::SZh texts;
        engine.rootContext()->setContextProperty("texts", &texts);
        QStringList warnings;
        connect(&engine, &QQmlEngine::warnings, this, [&](const QList<QQmlError>& errors) {
            for (const QQmlError& e : errors)
                warnings << e.toString();
        });
        QQuickWindow window;
        window.resize(1280, 720);
        // Views sit flat in the module whatever folder holds their source.
        QQmlComponent component(&engine,
                                QUrl("qrc:/qt/qml/Kestrova/" + file.section(QLatin1Char('/'), -1)));
        QObject* object = component.beginCreate(engine.rootContext());
        QVERIFY2(object, qPrintable(component.errorString()));
        if (auto* item = qobject_cast<QQuickItem*>(object))
            item->setParentItem(window.contentItem());
        component.completeCreate();
        window.show();
        QTest::qWait(300); // let bindings, loaders and animations run
        delete object;
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join("\n")));
    }
};

QTEST_MAIN(TstQmlSmoke)
#include "tst_qml_smoke.moc"
