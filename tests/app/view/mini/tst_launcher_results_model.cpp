#include "launcher_results_model.h"
#include "mini_catalogue.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace ks;

namespace {

QStringList files(int n, const QString& stem = QStringLiteral("report")) {
    QStringList out;
    for (int i = 0; i < n; ++i)
        out.append(QStringLiteral("/home/u/docs/%1_%2.txt").arg(stem).arg(i));
    return out;
}

QStringList types(const LauncherResultsModel& model) {
    QStringList out;
    for (int r = 0; r < model.count(); ++r)
        out.append(model.data(model.index(r), LauncherResultsModel::TypeRole).toString());
    return out;
}

// Every structural signal of a model, counted.
struct ModelSignals {
    explicit ModelSignals(QAbstractItemModel* m)
        : resets(m, &QAbstractItemModel::modelReset), inserts(m, &QAbstractItemModel::rowsInserted),
          removals(m, &QAbstractItemModel::rowsRemoved),
          layouts(m, &QAbstractItemModel::layoutChanged),
          changes(m, &QAbstractItemModel::dataChanged) {}
    QSignalSpy resets, inserts, removals, layouts, changes;
};

} // namespace

// The launcher's result list as a model, checked by Qt's model tester throughout: rows are
// built from the input and the results, a new build touches only the rows that differ, and
// moving the highlight changes two rows' `selected` role and nothing else.
class TstLauncherResultsModel : public QObject {
    Q_OBJECT

    LauncherResultsModel* _model = nullptr;
    std::unique_ptr<QAbstractItemModelTester> _tester;
    const QList<mini::ToolRecord>& catalogue() const { return mini::builtInCatalogue(); }

    void show(const QString& text, const QStringList& found, bool searching = false) {
        ResultInputs in;
        in.text = text;
        in.files = found;
        in.searching = searching;
        _model->update(in, catalogue());
    }

private slots:
    void init() {
        _model = new LauncherResultsModel;
        _tester = std::make_unique<QAbstractItemModelTester>(
            _model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    void cleanup() {
        _tester.reset();
        delete _model;
    }

    void rowsFollowTheInputWithoutResets() {
        ModelSignals s(_model);
        show("report", {}, true);
        QCOMPARE(types(*_model), QStringList{"spinner"});
        show("report", files(50));
        QCOMPARE(_model->count(), 51);
        QCOMPARE(types(*_model).first(), QString("header"));
        // Typed on: the same files, the match highlight moves: rows change in place.
        const int inserts = int(s.inserts.size());
        s.changes.clear();
        show("report_", files(50));
        QCOMPARE(s.inserts.size(), inserts);
        QVERIFY(!s.changes.isEmpty());
        QCOMPARE(_model->rowAt(1).value("match").toString(), QString("report_"));
        // Cleared: every row goes.
        show("", {});
        QCOMPARE(_model->count(), 0);
        QCOMPARE(s.resets.size(), 0);
        QCOMPARE(s.layouts.size(), 0);
    }

    void anUnchangedBuildSaysNothing() {
        show("report", files(5));
        ModelSignals s(_model);
        show("report", files(5));
        QCOMPARE(s.changes.size() + s.inserts.size() + s.removals.size() + s.resets.size(), 0);
    }

    // The spinner row comes and goes on its own; the file rows under it stay.
    void theSpinnerIsOneRowInsertedAndRemoved() {
        show("report", files(3));
        ModelSignals s(_model);
        show("report", files(3), true);
        QCOMPARE(s.inserts.size(), 1);
        QCOMPARE(s.inserts.first().at(1).toInt(), 0);
        QCOMPARE(s.inserts.first().at(2).toInt(), 0);
        show("report", files(3));
        QCOMPARE(s.removals.size(), 1);
        QCOMPARE(s.changes.size(), 0);
        QCOMPARE(s.resets.size(), 0);
    }

    void selectionMovesTouchOnlyTheTwoRows() {
        show("report", files(50));
        _model->selectFirst();
        QCOMPARE(_model->fileSelection(), 0);
        ModelSignals s(_model);
        QSignalSpy moved(_model, &LauncherResultsModel::fileSelectionChanged);
        _model->hoverRow(5); // the header is row 0: row 5 shows file 4
        QCOMPARE(_model->fileSelection(), 4);
        QCOMPARE(moved.size(), 1);
        QCOMPARE(s.changes.size(), 2);
        QCOMPARE(s.changes.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(s.changes.at(1).at(0).toModelIndex().row(), 5);
        for (const QList<QVariant>& change : s.changes) {
            QCOMPARE(change.at(0), change.at(1));
            QCOMPARE(change.at(2).value<QList<int>>(),
                     QList<int>{LauncherResultsModel::SelectedRole});
        }
        QVERIFY(!_model->data(_model->index(1), LauncherResultsModel::SelectedRole).toBool());
        QVERIFY(_model->data(_model->index(5), LauncherResultsModel::SelectedRole).toBool());
        QCOMPARE(_model->selectedFile(), files(50).at(4));
        // Hovering the highlighted row again, or a header, changes nothing.
        _model->hoverRow(5);
        _model->hoverRow(0);
        QCOMPARE(s.changes.size(), 2);
        QCOMPARE(s.resets.size() + s.inserts.size() + s.removals.size(), 0);
    }

    void arrowsWrapAround_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("to");
        QTest::newRow("down") << 0 << true << 1;
        QTest::newRow("down from the last") << 2 << true << 0;
        QTest::newRow("up from the first") << 0 << false << 2;
        QTest::newRow("up") << 2 << false << 1;
        QTest::newRow("down from none") << -1 << true << 1;
    }
    void arrowsWrapAround() {
        QFETCH(int, from);
        QFETCH(bool, forward);
        QFETCH(int, to);
        show("report", files(3));
        _model->setFileSelection(from);
        QVERIFY(_model->moveFileSelection(forward));
        QCOMPARE(_model->fileSelection(), to);
    }

    void withoutFilesArrowsDoNothing() {
        show("report", {});
        QVERIFY(!_model->moveFileSelection(true));
        QCOMPARE(_model->fileSelection(), -1);
    }

    // Fewer results than the highlighted index: the highlight goes, with its signal.
    void aSelectionBeyondNewResultsIsDropped() {
        show("report", files(10));
        _model->setFileSelection(8);
        QSignalSpy moved(_model, &LauncherResultsModel::fileSelectionChanged);
        show("report", files(3));
        QCOMPARE(_model->fileSelection(), -1);
        QCOMPARE(moved.size(), 1);
        QVERIFY(_model->selectedFile().isEmpty());
    }

    void applicationRowsHighlightLikeFiles() {
        ResultInputs in;
        in.text = "rep";
        in.apps = {QVariantMap{{"name", "Reporter"}, {"path", "/a"}},
                   QVariantMap{{"name", "Repo"}, {"path", "/b"}}};
        _model->update(in, catalogue());
        _model->selectFirst();
        QCOMPARE(_model->appSelection(), 0);
        QCOMPARE(_model->fileSelection(), -1);
        QCOMPARE(types(*_model).mid(0, 3), (QStringList{"header", "app", "app"}));
        _model->hoverRow(2);
        QCOMPARE(_model->appSelection(), 1);
        QCOMPARE(_model->data(_model->index(2), LauncherResultsModel::PathRole).toString(),
                 QString("/b"));
    }

    // Enter's row: a tool whose name the text matched comes before an application found only
    // by a keyword ("JSON" in an office suite's keywords), not before one found by its name.
    void aToolNamedByTheTextBeatsAnApplicationFoundByAKeyword() {
        ResultInputs in;
        in.text = "JSON";
        in.apps = {QVariantMap{{"name", "LibreOffice Start Center"}, {"path", "/lo.desktop"}}};
        _model->update(in, catalogue());
        QCOMPARE(_model->rowAt(_model->current()).value("key").toString(), QString("toolJsonFmt"));
        // (Emptied first: a row already current stays while it is listed.)
        _model->update(ResultInputs{}, catalogue());
        in.apps = {QVariantMap{{"name", "JSON Viewer"},
                               {"path", "/jv.desktop"},
                               {"positions", QVariantList{0, 1, 2}}}};
        _model->update(in, catalogue());
        QCOMPARE(_model->rowAt(_model->current()).value("type").toString(), QString("app"));
        // With no tool named, the keyword match is still what Enter opens.
        _model->update(ResultInputs{}, catalogue());
        in.text = "office";
        in.apps = {QVariantMap{{"name", "Writer"}, {"path", "/w.desktop"}}};
        _model->update(in, catalogue());
        QCOMPARE(_model->rowAt(_model->current()).value("type").toString(), QString("app"));
    }

    // Tool and quick entry rows bold what the matcher matched and follow the launch history;
    // rows found by a description stay plain.
    void actionRowsAreMatchedAndRanked() {
        ResultInputs in;
        in.text = "wdzj";
        _model->update(in, catalogue());
        const QVariantList rows = _model->rows();
        QVariantMap summary;
        for (const QVariant& row : rows)
            if (row.toMap().value("key") == QLatin1String("toolDocSummary"))
                summary = row.toMap();
        QCOMPARE(summary.value("type").toString(), QString("action"));
        // Nothing else found: Enter opens the tool, not the assistant.
        QCOMPARE(_model->current(), summary.value("row").toInt());
        QCOMPARE(summary.value("titleHtml").toString().count(QStringLiteral("<b>")), 1);
        QVERIFY(summary.value("titleHtml")
                    .toString()
                    .contains(QStringLiteral("\">文档总结</font></b>")));

        auto actionKeys = [this] {
            QStringList keys;
            for (const QVariant& row : _model->rows())
                if (row.toMap().value("type") == QLatin1String("action"))
                    keys.append(row.toMap().value("key").toString());
            return keys;
        };
        in.text = "AI";
        _model->update(in, catalogue());
        QCOMPARE(actionKeys().value(0), QString("toolAiWrite"));
        // A file found comes first for Enter, as before.
        in.files = files(1, "ai_notes");
        _model->update(in, catalogue());
        _model->selectFirst();
        QCOMPARE(_model->rowAt(_model->current()).value("type").toString(), QString("file"));
        in.files.clear();
        for (const QVariant& row : _model->rows())
            if (row.toMap().value("key") == QLatin1String("toolDocSummary"))
                QVERIFY(!row.toMap().contains("titleHtml"));
        in.boosts = {{"toolAiSheet", 20000}};
        _model->update(in, catalogue());
        QCOMPARE(actionKeys().value(0), QString("toolAiSheet"));
        // Pinyin switched off: the summary is no longer found by its initials.
        in.text = "wdzj";
        in.options = {true, false};
        _model->update(in, catalogue());
        QVERIFY(!actionKeys().contains("toolDocSummary"));
    }
};

QTEST_GUILESS_MAIN(TstLauncherResultsModel)
#include "tst_launcher_results_model.moc"
