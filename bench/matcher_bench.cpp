// Keystroke-to-results latency of the matcher (fuzzy and pinyin on) over 400,000 generated
// Latin, Chinese and mixed names, next to its goal, to a plain case-insensitive substring
// scan of the same list and to the file index's own substring query. Every query is typed
// one character at a time; each keystroke asks for the best 50. The launcher's file search
// is measured the way it runs: the matcher searching on its own thread while the index's
// substring query runs, and its best filling the list up when that finds fewer than 50.
#include "app/core/files/file_name_table.h"
#include "app/core/match/match_index.h"
#include "app/core/match/match_worker.h"
#include "app/core/match/pinyin_table.h"

#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

using namespace ks;

namespace {

constexpr int kNames = 400000;
constexpr int kQueries = 400;
constexpr int kLimit = 50;
constexpr double kGoalP99Ms = 5.0;

const QStringList kLatinWords = {
    "report",  "draft",    "final",    "invoice",  "photo",    "screenshot", "backup", "project",
    "roadmap", "budget",   "summary",  "meeting",  "notes",    "design",     "mockup", "build",
    "release", "config",   "settings", "readme",   "license",  "changelog",  "server", "client",
    "kernel",  "module",   "driver",   "player",   "studio",   "visual",     "code",   "word",
    "excel",   "chrome",   "firefox",  "terminal", "monitor",  "calendar",   "mail",   "music",
    "video",   "camera",   "archive",  "export",   "import",   "data",       "sales",  "market",
    "travel",  "holiday",  "family",   "resume",   "contract", "proposal",   "review", "test",
    "sample",  "template", "editor",   "viewer",   "manager",  "assistant",  "helper", "tool"};
const QStringList kChineseWords = {
    "报告", "季度", "年度", "总结", "会议", "纪要", "项目", "计划", "合同", "发票", "照片",
    "文档", "设计", "方案", "数据", "分析", "财务", "预算", "工作", "周报", "月报", "简历",
    "申请", "审批", "通知", "培训", "课程", "笔记", "学习", "资料", "客户", "名单", "销售",
    "市场", "产品", "需求", "测试", "版本", "发布", "说明", "手册", "用户", "指南", "模板",
    "图片", "视频", "音乐", "下载", "备份", "重要", "银行", "流水", "行程", "长城", "宽带",
    "账单", "绿色", "软件", "工具", "格式", "转换", "压缩", "翻译", "截图", "系统", "设置",
    "网络", "安全", "密码", "记录", "日志", "配置", "文件", "目录", "重新", "命名", "调整",
    "旅游", "攻略", "北京", "上海", "广州", "深圳", "杭州", "成都", "重庆", "西安", "南京"};
const QStringList kExtensions = {"",     ".docx", ".pdf", ".xlsx", ".pptx", ".txt", ".md",
                                 ".png", ".jpg",  ".zip", ".cpp",  ".py",   ".json"};

QRandomGenerator rng(2026);

const QString& pick(const QStringList& list) {
    return list[rng.bounded(list.size())];
}

QString latinName() {
    const int words = 1 + rng.bounded(4);
    const int style = rng.bounded(4);
    QString name;
    for (int i = 0; i < words; ++i) {
        QString word = pick(kLatinWords);
        if (style == 3 || rng.bounded(3) == 0)
            word[0] = word[0].toUpper();
        if (i > 0 && style < 3)
            name += QStringLiteral(" _-").at(style);
        name += word;
    }
    if (rng.bounded(3) == 0)
        name += QString::number(2015 + rng.bounded(11));
    return name + pick(kExtensions);
}

QString chineseName() {
    QString name;
    for (int i = 0, words = 2 + rng.bounded(3); i < words; ++i)
        name += pick(kChineseWords);
    if (rng.bounded(4) == 0)
        name += QStringLiteral("-%1Q%2").arg(2019 + rng.bounded(7)).arg(1 + rng.bounded(4));
    return name + pick(kExtensions);
}

QString mixedName() {
    return rng.bounded(2) ? pick(kLatinWords).toUpper() + u' ' + chineseName()
                          : chineseName() + u' ' + latinName();
}

QString firstReading(QChar han) {
    const PinyinTable::Readings readings = PinyinTable::readings(han.unicode());
    if (readings.count == 0)
        return QString(han);
    const std::string_view syllable = PinyinTable::syllable(readings.ids[0]);
    return QString::fromLatin1(syllable.data(), static_cast<qsizetype>(syllable.size()));
}

QString leadingHan(const QString& name, int count) {
    QString result;
    for (const QChar c : name) {
        if (result.size() == count || PinyinTable::readings(c.unicode()).count == 0)
            break;
        result += c;
    }
    return result;
}

// What people type: word starts, acronyms, pinyin in its three forms, Han, and misses.
QString queryFor() {
    const int kind = rng.bounded(20);
    if (kind < 5) {
        const QString word = pick(kLatinWords);
        return word.left(3 + rng.bounded(std::max<qsizetype>(1, word.size() - 2)));
    }
    if (kind < 8) {
        QString acronym;
        for (int i = 0, n = 2 + rng.bounded(3); i < n; ++i)
            acronym += pick(kLatinWords).at(0);
        return acronym;
    }
    const QString han = leadingHan(chineseName(), 2 + rng.bounded(3));
    QString query;
    for (int i = 0; i < han.size(); ++i) {
        const QString reading = firstReading(han[i]);
        if (kind < 12)
            query += reading.at(0); // initials
        else if (kind < 15)
            query += reading; // full
        else
            query += i == 0 ? reading : reading.left(1); // mixed
    }
    if (kind < 17)
        return query;
    if (kind < 18)
        return han;
    QString miss;
    for (int i = 0, n = 2 + rng.bounded(3); i < n; ++i)
        miss += QChar(u'a' + rng.bounded(26));
    return miss;
}

struct Stats {
    double p50 = 0, p99 = 0, max = 0;
};

Stats statsOf(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))];
    };
    return {at(0.50), at(0.99), ms.back()};
}

double clockMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Wall time from keystroke to results, which is what the user waits for: the matcher splits a
// long list over a few threads. The CPU time all threads of the process spent goes to cpu when
// given: the machine is shared with builds, and wall time measures them too.
double timeMs(const std::function<void()>& work, std::vector<double>* cpu = nullptr) {
    const double cpuStart = clockMs(CLOCK_PROCESS_CPUTIME_ID);
    const double start = clockMs(CLOCK_MONOTONIC);
    work();
    const double wall = clockMs(CLOCK_MONOTONIC) - start;
    if (cpu)
        cpu->push_back(clockMs(CLOCK_PROCESS_CPUTIME_ID) - cpuStart);
    return wall;
}

void print(const char* what, const Stats& s) {
    std::printf("  %-44s p50 %7.3f ms   p99 %7.3f ms   max %7.3f ms\n", what, s.p50, s.p99, s.max);
}

} // namespace

int main(int argc, char** argv) {
    // An optional query count, for quicker runs while profiling.
    const int queryCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : kQueries;
    QStringList names;
    names.reserve(kNames);
    for (int i = 0; i < kNames; ++i) {
        const int kind = rng.bounded(20);
        names.append(kind < 10 ? latinName() : kind < 17 ? chineseName() : mixedName());
    }
    qsizetype characters = 0;
    for (const QString& name : names)
        characters += name.size();

    const auto shared = std::make_shared<MatchIndex>();
    MatchIndex& index = *shared;
    // MATCHER_BENCH_SHARES=1 keeps every search on one thread, for comparison.
    const int shares = qEnvironmentVariableIntValue("MATCHER_BENCH_SHARES");
    if (shares > 0)
        index.setParallelism(shares, 4096);
    const double buildMs = timeMs([&] {
        index.reserve(kNames, static_cast<int>(characters));
        for (const QString& name : names)
            index.add(name);
    });

    QStringList queries;
    for (int i = 0; i < queryCount; ++i)
        queries.append(queryFor());
    // MATCHER_BENCH_QUERIES=a,b,c types only these, for profiling the slow ones.
    const QString only = qEnvironmentVariable("MATCHER_BENCH_QUERIES");
    if (!only.isEmpty())
        queries = only.split(u',', Qt::SkipEmptyParts);

    FileNameTable table;
    table.reserve(kNames);
    for (const QString& name : names)
        table.append(name.toLower(), QStringLiteral("/home/user/files/") + name);
    table.query(QStringLiteral("warm"), kLimit); // counts its bytes once, as the index does

    const MatchOptions on{true, true};
    std::vector<double> typed, pasted, scan, typedCpu, pastedCpu, launcherCpu;
    struct Slow {
        double ms;
        QString query;
        MatchIndex::Stats stats;
    };
    std::vector<Slow> slowest;
    long found = 0, scanned = 0;
    for (const QString& query : queries) {
        for (int length = 1; length <= query.size(); ++length) {
            const QString prefix = query.left(length);
            typed.push_back(
                timeMs([&] { found += index.search(prefix, on, kLimit).size(); }, &typedCpu));
            slowest.push_back({typed.back(), prefix, index.lastStats()});
        }
    }
    // The launcher's file search as it runs, typed, next to the substring query alone. The
    // launcher searches 120 ms after the last keystroke, so the search of one keystroke has
    // ended before that of the next begins; here the next keystroke waits for it untimed.
    // Its CPU time, and that of every thread, is counted in full.
    std::vector<double> launcherPath, indexQuery;
    int filledUp = 0;
    {
        MatchWorker worker(shared);
        for (const QString& query : queries) {
            for (int length = 1; length <= query.size(); ++length) {
                const QString prefix = query.left(length);
                const double cpuStart = clockMs(CLOCK_PROCESS_CPUTIME_ID);
                QFuture<MatchWorker::Answer> matched;
                launcherPath.push_back(timeMs([&] {
                    matched = worker.search(prefix, on, kLimit + 16);
                    const QStringList plain = table.query(prefix.toLower(), kLimit);
                    if (plain.size() < kLimit) {
                        ++filledUp;
                        for (const MatchIndex::Hit& hit : matched.result().hits)
                            (void)table.pathAt(hit.item);
                    }
                }));
                matched.waitForFinished();
                launcherCpu.push_back(clockMs(CLOCK_PROCESS_CPUTIME_ID) - cpuStart);
            }
        }
    } // the index is the main thread's again
    for (const QString& query : queries) {
        for (int length = 1; length <= query.size(); ++length) {
            const QString needle = query.left(length).toLower();
            indexQuery.push_back(timeMs([&] { table.query(needle, kLimit); }));
        }
    }
    // The same typing with fuzzy off: exact, prefix, word-start and substring forms only.
    std::vector<double> strict;
    for (const QString& query : queries) {
        for (int length = 1; length <= query.size(); ++length) {
            const QString prefix = query.left(length);
            strict.push_back(timeMs([&] { index.search(prefix, {false, true}, kLimit); }));
        }
    }
    std::sort(slowest.begin(), slowest.end(),
              [](const Slow& a, const Slow& b) { return a.ms > b.ms; });
    slowest.resize(std::min<size_t>(slowest.size(), 8));
    // A second argument skips the comparison runs.
    for (const QString& query : argc > 2 ? QStringList() : queries) {
        for (int length = 1; length <= query.size(); ++length) {
            const QString prefix = query.left(length);
            // A different query first, so nothing is narrowed from the keystroke before.
            index.search(u"\U0001F600", on, 1);
            pasted.push_back(timeMs([&] { index.search(prefix, on, kLimit); }, &pastedCpu));
            scan.push_back(timeMs([&] {
                int hits = 0;
                for (const QString& name : names) {
                    if (name.contains(prefix, Qt::CaseInsensitive) && hits < kLimit)
                        ++hits;
                }
                scanned += hits;
            }));
        }
    }

    const Stats typedStats = statsOf(typed);
    if (pasted.empty()) {
        pasted.push_back(0);
        pastedCpu.push_back(0);
        scan.push_back(0);
    }
    const Stats pastedStats = statsOf(pasted);
    const Stats scanStats = statsOf(scan);
    double load[3] = {};
    getloadavg(load, 3);
    std::printf("(wall time per keystroke; \"cpu\" rows: CPU time of all threads; load average "
                "%.1f %.1f %.1f)\n",
                load[0], load[1], load[2]);
    std::printf("matcher_bench: %d names (%lld QChars), %d queries, %zu keystrokes, best %d\n",
                kNames, static_cast<long long>(characters), queryCount, typed.size(), kLimit);
    std::printf("  index build %.0f ms; results per keystroke %.1f (matcher), %.1f (substring)\n",
                buildMs, double(found) / typed.size(), double(scanned) / scan.size());
    const Stats launcherStats = statsOf(launcherPath);
    const Stats indexStats = statsOf(indexQuery);
    const bool compared = argc <= 2;
    std::printf("  (each goal row: p99 against the %.0f ms goal, and against the p99 of the file "
                "index's substring query%s)\n",
                kGoalP99Ms, compared ? " and of the plain substring scan" : "");
    // A keystroke the user waits for: its p99 beside the goal and the substring queries.
    auto goalRow = [&](const char* what, const Stats& stats) {
        print(what, stats);
        std::printf("  %-44s goal %.0f ms %-6s  %6.2fx the index's substring query", "", kGoalP99Ms,
                    stats.p99 < kGoalP99Ms ? "met" : "MISSED", stats.p99 / indexStats.p99);
        if (compared)
            std::printf(", %5.2fx the plain scan", stats.p99 / scanStats.p99);
        std::printf("\n");
    };
    goalRow("matcher, typed (fuzzy + pinyin)", typedStats);
    print("  cpu, typed", statsOf(typedCpu));
    if (compared) {
        goalRow("matcher, each keystroke from scratch", pastedStats);
        print("  cpu, from scratch", statsOf(pastedCpu));
    }
    goalRow("matcher, typed, fuzzy off (pinyin on)", statsOf(strict));
    if (compared)
        print("plain substring scan (case-insensitive)", scanStats);
    print("file index substring query, typed", indexStats);
    goalRow("launcher file search, typed (+ fill-up)", launcherStats);
    print("  cpu, launcher file search", statsOf(launcherCpu));
    std::printf("  the matcher filled up %d of %zu keystrokes; ratio to the index's substring "
                "query: p50 %.2fx p99 %.2fx\n",
                filledUp, launcherPath.size(), launcherStats.p50 / indexStats.p50,
                launcherStats.p99 / indexStats.p99);
    std::printf("  slowest typed keystrokes:\n");
    for (const Slow& slow : slowest)
        std::printf("    %-14s %7.3f ms  visited %6d admitted %6d scored %6d%s\n",
                    slow.query.toUtf8().constData(), slow.ms, slow.stats.visited,
                    slow.stats.admitted, slow.stats.scored, slow.stats.narrowed ? " narrowed" : "");
    std::printf("  goal p99 < %.1f ms: typed %s, from scratch %s, launcher file search %s\n",
                kGoalP99Ms, typedStats.p99 < kGoalP99Ms ? "met" : "MISSED",
                !compared                      ? "not run"
                : pastedStats.p99 < kGoalP99Ms ? "met"
                                               : "MISSED",
                launcherStats.p99 < kGoalP99Ms ? "met" : "MISSED");
    return 0;
}
