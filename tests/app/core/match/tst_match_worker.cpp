#include "app/core/match/match_worker.h"

#include <QTest>

using namespace ks;

namespace {

QList<int> itemsOf(const QList<MatchIndex::Hit>& hits) {
    QList<int> items;
    for (const MatchIndex::Hit& hit : hits)
        items.append(hit.item);
    return items;
}

std::shared_ptr<MatchIndex> indexOf(const QStringList& names) {
    auto index = std::make_shared<MatchIndex>();
    for (const QString& name : names)
        index->add(name);
    return index;
}

} // namespace

class TstMatchWorker : public QObject {
    Q_OBJECT

private slots:
    // Typed one character after another, each answer is what the index gives on this thread,
    // and says which index it came from.
    void answersAsTheIndexDoes() {
        const QStringList names = {"季度报告.docx", "report_final.docx", "Word",
                                   "JSON 格式化",   "weekly report",     "重要通知.txt"};
        const auto searched = indexOf(names);
        const auto direct = indexOf(names);
        MatchWorker worker(searched);
        for (const QString& query : {u"jdbg"_qs, u"wrd"_qs, u"rep"_qs, u"zhong"_qs}) {
            for (int length = 1; length <= query.size(); ++length) {
                const MatchWorker::Answer answer =
                    worker.search(query.left(length), {}, 3).result();
                QVERIFY(answer.searched);
                QCOMPARE(answer.index, std::shared_ptr<const MatchIndex>(searched));
                QCOMPARE(itemsOf(answer.hits), itemsOf(direct->search(query.left(length), {}, 3)));
            }
        }
    }

    // Many searches asked at once: the newest is always answered in full, an older one either
    // in full or not at all (skipped while it waited), never with another text's hits.
    void onlyTheNewestMustBeSearched() {
        QStringList names;
        for (int i = 0; i < 20000; ++i)
            names.append(QStringLiteral("report %1 季度报告 draft").arg(i));
        names.append(QStringLiteral("zzz"));
        const auto index = indexOf(names);
        MatchWorker worker(index);
        QList<QFuture<MatchWorker::Answer>> asked;
        const QStringList texts = {"r", "re", "rep", "jd", "jdbg", "zzz"};
        for (const QString& text : texts)
            asked.append(worker.search(text, {}, 5));
        const MatchWorker::Answer newest = asked.last().result();
        QVERIFY(newest.searched);
        QCOMPARE(itemsOf(newest.hits), QList<int>{20000});
        for (qsizetype i = 0; i + 1 < asked.size(); ++i) {
            const MatchWorker::Answer answer = asked[i].result();
            if (answer.searched)
                QCOMPARE(answer.hits.size(), 5);
            else
                QVERIFY(answer.hits.isEmpty());
        }
    }

    // A worker that goes away while searches wait still finishes every answer.
    void everyAnswerComesWhenTheWorkerGoes() {
        QStringList names;
        for (int i = 0; i < 20000; ++i)
            names.append(QStringLiteral("photo %1.jpg").arg(i));
        QList<QFuture<MatchWorker::Answer>> asked;
        {
            MatchWorker worker(indexOf(names));
            for (const QString& text : {u"p"_qs, u"ph"_qs, u"pho"_qs})
                asked.append(worker.search(text, {}, 5));
        }
        for (QFuture<MatchWorker::Answer>& future : asked)
            QVERIFY(future.isFinished());
    }
};

QTEST_GUILESS_MAIN(TstMatchWorker)
#include "tst_match_worker.moc"
