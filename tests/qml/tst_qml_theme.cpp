#include "app/theme/app_theme.h"
#include "qml_scan.h"

#include <QMetaProperty>
#include <QSet>
#include <QTest>

using namespace ks;

namespace {

// A colour written into a view instead of taken from the theme: a hex colour anywhere in the
// code (strings included: rich text carries its own), a colour function, or a colour name.
const QRegularExpression& colourLiteral() {
    static const QRegularExpression pattern(QStringLiteral(
        "#(?:[0-9A-Fa-f]{8}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{3,4})\\b"
        "|\\bQt\\.(?:rgba|rgb|hsla|hsl|hsva|hsv|lighter|darker|tint)\\s*\\("
        "|[\"'](?:white|black|red|green|blue|yellow|orange|purple|pink|gray|grey|cyan|"
        "magenta|silver|navy|teal|lightgray|lightgrey|darkgray|darkgrey)[\"']"));
    return pattern;
}

} // namespace

// The views draw with the one theme: no colour of their own, and every role they name exists.
// The theme itself is C++ (AppTheme), so every QML file is held to this.
class TstQmlTheme : public QObject {
    Q_OBJECT
private slots:
    void noColourLiterals_data() {
        QTest::addColumn<QString>("file");
        const QStringList files = test::scannedQmlFiles();
        QVERIFY(files.size() >= 10);
        for (const QString& f : files)
            QTest::newRow(qPrintable(f)) << f;
    }
    void noColourLiterals() {
        QFETCH(QString, file);
        const QString source = test::readQml(file);
        QVERIFY(!source.isEmpty());
        const QStringList found =
            test::matchesByLine(test::withoutComments(source), colourLiteral());
        QVERIFY2(found.isEmpty(), qPrintable(file + ":\n" + found.join(u'\n')));
    }

    void viewsNameOnlyThemeRoles() {
        static const QRegularExpression use(QStringLiteral("\\bAppTheme\\.(\\w+)"));
        QSet<QString> used;
        for (const QString& file : test::scannedQmlFiles()) {
            const QString code = test::withoutComments(test::readQml(file));
            for (const QRegularExpressionMatch& m : use.globalMatch(code))
                used << m.captured(1);
        }
        QVERIFY(used.contains("accent"));
        for (const QString& role : used)
            QVERIFY2(AppTheme::staticMetaObject.indexOfProperty(qPrintable(role)) >= 0,
                     qPrintable("AppTheme." + role));
    }

    // The check sees a colour wherever it is written, and nothing else.
    void colourCheck_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("lines");
        QTest::newRow("hex") << "Rectangle { color: \"#F2F4F7\" }" << 1;
        QTest::newRow("hex with alpha") << "Rectangle { color: \"#F7FFFFFF\" }" << 1;
        QTest::newRow("short hex") << "Text { color: \"#666\" }" << 1;
        QTest::newRow("rich text") << "Text { text: \"<font color=\\\"#2F6FEB\\\">\" }" << 1;
        QTest::newRow("rgba") << "Rectangle { color: Qt.rgba(1, 1, 1, 0.08) }" << 1;
        QTest::newRow("name") << "Text { color: active ? \"white\" : x }" << 1;
        QTest::newRow("comment") << "Item {} // was #F2F4F7, Qt.rgba(0, 0, 0, 1)" << 0;
        QTest::newRow("theme") << "Rectangle { color: AppTheme.surface }" << 0;
        QTest::newRow("transparent") << "Rectangle { color: \"transparent\" }" << 0;
        QTest::newRow("icon name") << "LauncherIcon { name: \"close\" }" << 0;
    }
    void colourCheck() {
        QFETCH(QString, source);
        QFETCH(int, lines);
        QCOMPARE(test::matchesByLine(test::withoutComments(source), colourLiteral()).size(), lines);
    }

    // What every surface of the application shares.
    void sharedValues() {
        AppTheme theme;
        QCOMPARE(theme.accent(), QColor(0x4A, 0x90, 0xD9));
        QCOMPARE(theme.fontFamily(), QString("MicrosoftYaHei"));
        QCOMPARE(theme.dialogRadius(), 16);
        QCOMPARE(theme.animationMs(), 200);
        QCOMPARE(theme.surfaceCompact(), QColor(0xFF, 0xFF, 0xFF, 0xF7));
        QCOMPARE(theme.frameEdge(), QColor::fromRgbF(1, 1, 1, 0.08f));
        // Every role is set: no colour left invalid, no size left zero.
        const QMetaObject& meta = AppTheme::staticMetaObject;
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            const QVariant value = meta.property(i).read(&theme);
            if (value.metaType().id() == QMetaType::QColor)
                QVERIFY2(value.value<QColor>().isValid(), meta.property(i).name());
            else if (value.metaType().id() == QMetaType::Int)
                QVERIFY2(value.toInt() > 0, meta.property(i).name());
        }
    }
};

QTEST_GUILESS_MAIN(TstQmlTheme)
#include "tst_qml_theme.moc"
