#include "app/core/net/web_capture.h"
#include "platform/web_view_setup.h"
#include "support/fake_http_server.h"
#include "support/test_env.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace ks;
using test::FakeHttpServer;

namespace {

const QByteArray kPage = R"(<!doctype html><html><body style="margin:0;background:#fff">
<h1 style="font:bold 72px sans-serif;color:#000;margin:40px">KESTROVA SHOT</h1>
<div style="height:2400px"></div><p>end</p></body></html>)";

} // namespace

// Web screenshots: the built-in engine renders a local page at 1280 × 800 (and as a full page),
// and a headless browser on PATH takes over when the engine is not used.
class TstWebCapture : public QObject {
    Q_OBJECT

    FakeHttpServer _server;
    QTemporaryDir _dir;

private slots:
    void initTestCase() {
        QVERIFY(_server.listen());
        _server.respondWith([](const FakeHttpServer::Request&) {
            FakeHttpServer::Answer a;
            a.body = kPage;
            a.headers.emplaceBack("Content-Type", "text/html; charset=utf-8");
            return a;
        });
    }

    void engineShotShowsThePageText() {
        if (!WebCapture::hasWebEngine())
            QSKIP("the web engine's QML module is not installed");
        // The context the web view shares is made with the first web view, not at start.
        QVERIFY(!QOpenGLContext::globalShareContext());
        WebCapture capture;
        QSignalSpy finished(&capture, &WebCapture::finished);
        const QString out = _dir.filePath("page.png");
        capture.capture(QUrl(_server.base() + "/page.html"), QSize(1280, 800), false, out);
        QVERIFY(QOpenGLContext::globalShareContext());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
        QCOMPARE(finished[0][0].toString(), QString());
        const QImage image(out);
        QCOMPARE(image.size(), QSize(1280, 800));
        // Dark pixels where the heading is, white below it.
        int dark = 0;
        for (int y = 40; y < 140; ++y)
            for (int x = 40; x < 700; ++x)
                dark += qGray(image.pixel(x, y)) < 100;
        QVERIFY2(dark > 2000, qPrintable(QString::number(dark)));
        QCOMPARE(qGray(image.pixel(640, 600)), 255);
        // The text reads back as the page's text where OCR is installed.
        const QString tesseract = QStandardPaths::findExecutable("tesseract");
        if (!tesseract.isEmpty()) {
            QProcess ocr;
            ocr.start(tesseract, {out, "-", "-l", "eng"});
            QVERIFY(ocr.waitForFinished(60000));
            QVERIFY2(ocr.readAllStandardOutput().contains("KESTROVA SHOT"),
                     "page text not in the PNG");
        }
    }

    void fullPageGrowsToThePage() {
        if (!WebCapture::hasWebEngine())
            QSKIP("the web engine's QML module is not installed");
        WebCapture capture;
        QSignalSpy finished(&capture, &WebCapture::finished);
        const QString out = _dir.filePath("full.png");
        capture.capture(QUrl(_server.base() + "/page.html"), QSize(375, 667), true, out);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
        QCOMPARE(finished[0][0].toString(), QString());
        const QImage image(out);
        QCOMPARE(image.width(), 375);
        QVERIFY2(image.height() > 2400, qPrintable(QString::number(image.height())));
    }

    // A stand-in browser on PATH: it writes the screenshot where asked and records its
    // arguments.
    void headlessBrowserFallback() {
        QTemporaryDir bin;
        const QString script = bin.filePath("chromium");
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/args\"\n"
                "for a in \"$@\"; do case \"$a\" in --screenshot=*) printf 'PNG' > "
                "\"${a#--screenshot=}\";; esac; done\n");
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        test::ScopedEnv env;
        env.set("PATH", bin.path() + ":/usr/bin:/bin");
        QCOMPARE(WebCapture::findBrowser(), script);

        WebCapture capture;
        QSignalSpy finished(&capture, &WebCapture::finished);
        const QString out = _dir.filePath("browser.png");
        capture.capture(QUrl("https://example.org/a b"), QSize(1366, 768), false, out, false);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toString(), QString());
        QFile args(bin.filePath("args"));
        QVERIFY(args.open(QIODevice::ReadOnly));
        const QString line = QString::fromUtf8(args.readAll());
        QVERIFY(line.contains("--headless"));
        QVERIFY(line.contains("--screenshot=" + out));
        QVERIFY(line.contains("--window-size=1366,768"));
        QVERIFY(line.contains("https://example.org/a%20b"));

        env.set("PATH", bin.path() + "/none");
        QCOMPARE(WebCapture::findBrowser(), QString());
        capture.capture(QUrl("https://example.org/"), QSize(1366, 768), false, out, false);
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(finished[1][0].toString(), QString("no-engine"));
    }
};

// WORKAROUND: the web engine library itself frees memory with a mismatched size, which the
// sanitizer build would stop the test for as soon as a page renders.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}

// The web engine library keeps allocations of its own until the process ends (its browser
// context and render threads), some of them made for it by Qt's GUI library; only those two
// libraries are left alone in this test, never our code.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore.so\nleak:libQt6Gui.so\n";
}

int main(int argc, char** argv) {
    // As the program does before its application object exists (its windows draw with the
    // software scene graph, so the web view's shared context is made on demand).
    platform::prepareWebView();
    QGuiApplication app(argc, argv);
    TstWebCapture test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_web_capture.moc"
