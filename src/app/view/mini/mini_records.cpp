/*
 * Builds what the launcher's result list shows. That covers action rows, file cards split for
 * highlighting and AI suggestion cards, plus lookups from typed text or a dropped file to a tool
 * key. buildActionRecords first runs the intent tests. It then matches catalogue tools and quick
 * entries with a Matcher, collecting each group in a RankedRecords that adds history boosts and
 * sorts once. All the texts come from the Chinese string table.
 */
#include "mini_records.h"

#include "app/core/match/matcher.h"
#include "app/l10n/strings.h"
#include "mini_intent_patterns.h"

#include <algorithm>

namespace ks::mini {

namespace {

// Below every name match: a match kind's scores start at kKindSpan.
constexpr int kOtherTextScore = 0;

// Records of one group with their match scores, ranked once all are in.
class RankedRecords {
public:
    // Records stay in arrival order until ranked() is called.
    void add(int score, ActionRecord record) { _found.append({score, std::move(record)}); }
    QList<ActionRecord> ranked(const QHash<QString, int>& boosts) {
        // Boosts are added before sorting, so launch history can lift a weaker match. For example,
        // a description-only match (0) with a boost of 3 scores 3; a key without a boost adds 0.
        for (auto& [score, record] : _found)
            score += boosts.value(record.key);
        // The stable sort keeps catalogue order among equal totals. The loop below then moves each
        // record out of _found.
        std::stable_sort(_found.begin(), _found.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        QList<ActionRecord> out;
        for (auto& found : _found)
            out.append(std::move(found.second));
        return out;
    }

private:
    QList<std::pair<int, ActionRecord>> _found;
};

} // namespace

QList<ActionRecord> buildActionRecords(const QString& text, const QList<ToolRecord>& catalogue,
                                       MatchOptions options, const QHash<QString, int>& boosts) {
    QList<ActionRecord> records;
    const S& t = S::chinese();
    const GenerateIntent gen = generateIntent(text);
    // Generate and pipeline rows exclude each other: text recognised as a generate request never
    // also gives a pipeline row. The vision, computer and browser tests below are independent and
    // can each add a row. Without a kind word, the tool kind text is used.
    if (gen.matched) {
        const QString kind = gen.kind.isEmpty() ? t.intentToolKind() : gen.kind;
        records.append({4,
                        t.intentGenerateDesc(),
                        t.intentGenerateGroup(),
                        QStringLiteral("entryGenTool"),
                        t.generateNamePattern(kind, gen.what),
                        {}});
    } else if (pipelineIntent(text)) {
        records.append({5,
                        t.intentPipelineDesc(),
                        t.intentPipelineGroup(),
                        QStringLiteral("entryGenPipe"),
                        t.createPipelineQuery(text),
                        {}});
    }
    if (visionIntent(text))
        records.append({4,
                        t.intentVisionDesc(),
                        t.intentVisionGroup(),
                        QStringLiteral("toolAiVision"),
                        t.intentVisionName(),
                        {}});
    if (computerIntent(text))
        records.append({3,
                        t.intentComputerDesc(),
                        t.intentComputerGroup(),
                        QStringLiteral("toolCron"),
                        t.executeQuery(text),
                        {}});
    // The browser row carries the raw typed text as its name.
    if (webAddress(text))
        records.append({5,
                        t.intentBrowserDesc(),
                        t.intentBrowserGroup(),
                        QStringLiteral("__browser__"),
                        text,
                        {}});
    // Tool names through the matcher (any case, word starts, pinyin); descriptions and
    // categories by their text in any case. No subsequence matches: a question that happens
    // to hold a tool name's letters in order is not a search for that tool.
    options.fuzzy = false;
    Matcher names(options);
    names.setQuery(text);
    RankedRecords tools;
    for (const ToolRecord& tool : catalogue) {
        const QString name = toolName(tool);
        const QString desc = toolDesc(tool);
        // A name match carries the matcher's score and highlight positions. Otherwise the whole
        // typed text must appear, in any case, in the description or in the category's text; that
        // adds a row with score 0 and no positions.
        if (const std::optional<Match> m = names.match(name))
            tools.add(m->score,
                      {tool.color, desc, t.groupTools(), tool.nameKey, name, m->positions});
        else if (desc.contains(text, Qt::CaseInsensitive) ||
                 l10n(tool.catKey).contains(text, Qt::CaseInsensitive))
            tools.add(kOtherTextScore, {tool.color, desc, t.groupTools(), tool.nameKey, name, {}});
    }
    records += tools.ranked(boosts);
    // Lower-cased once for the quick-entry checks below, which compare lower-cased texts.
    const QString lower = text.toLower();
    RankedRecords entries;
    for (const QuickEntry& entry : quickEntries()) {
        const QString key = QStringLiteral("entry:") + entry.act;
        const QString name = entry.name.toLower();
        // A quick entry also matches when the typed text contains the entry's whole name, so a
        // sentence that mentions it finds it. Its key is "entry:" + act and its colour index is 0.
        if (const std::optional<Match> m = names.match(entry.name))
            entries.add(m->score,
                        {0, entry.desc, t.groupQuickEntries(), key, entry.name, m->positions});
        else if (entry.desc.toLower().contains(lower) || lower.contains(name))
            entries.add(kOtherTextScore,
                        {0, entry.desc, t.groupQuickEntries(), key, entry.name, {}});
    }
    records += entries.ranked(boosts);
    return records;
}

// The first row whose list holds ext wins. The comparison is exact and case-sensitive; fileCard
// passes a lower-cased extension.
QString iconForExtension(const QString& ext) {
    static const QList<QPair<QStringList, QString>> table{
        {{""}, "folder"},
        {{"pdf"}, "pdf"},
        {{"png", "jpg", "jpeg", "gif", "bmp", "webp", "svg"}, "image"},
        {{"mp4", "mov", "avi", "mkv", "wmv"}, "video"},
        {{"mp3", "wav", "flac", "aac", "ogg"}, "audio"},
        {{"zip", "rar", "7z", "tar", "gz"}, "zip"},
        {{"exe", "msi", "bat", "cmd"}, "terminal"},
        {{"doc", "docx", "txt", "md", "rtf"}, "document"},
        {{"xls", "xlsx", "csv"}, "table"},
        {{"ppt", "pptx"}, "slides"},
        {{"json", "xml", "yaml", "yml", "toml"}, "data"},
        {{"js", "ts", "py", "java", "cpp", "c", "go", "rs"}, "code"},
        {{"html", "css", "scss"}, "html"},
    };
    for (const auto& [exts, icon] : table)
        if (exts.contains(ext))
            return icon;
    return QStringLiteral("file");
}

// Lists fewer extensions than the icon table; every unlisted one gets the grey default.
QString colorForExtension(const QString& ext) {
    static const QList<QPair<QStringList, QString>> table{
        {{"xlsx", "docx", "pptx", "doc", "md"}, "#5B8DEF"},
        {{"pdf"}, "#F56C6C"},
        {{"png", "jpg", "jpeg", "fig", "gif"}, "#9B7BF5"},
        {{"mp4", "mov", "avi"}, "#E6A23C"},
        {{"exe", "bat", "msi"}, "#67C23A"},
        {{"zip", "rar", "7z"}, "#3AC2B8"},
    };
    for (const auto& [exts, color] : table)
        if (exts.contains(ext))
            return color;
    return QStringLiteral("#7F8FA6");
}

FileCard fileCard(const QString& path, const QString& query) {
    FileCard card;
    card.path = path;
    // Any backslash makes the backslash the separator, otherwise the slash is used; folder is
    // always rejoined with '/'. For example, "C:\Docs\Report.PDF" gives name "Report.PDF", folder
    // "C:/Docs" and ext "pdf".
    const QChar sep = path.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
    QStringList pieces = path.split(sep);
    card.name = pieces.takeLast();
    card.folder = pieces.join(QLatin1Char('/'));
    const qsizetype dot = card.name.lastIndexOf(QLatin1Char('.'));
    card.ext = dot < 0 ? QString() : card.name.mid(dot + 1).toLower();
    // A trailing separator leaves an empty last piece, so "/a/b/" gives an empty name, folder
    // "/a/b" and a folder card.
    card.isFolder = card.name.isEmpty() || path.endsWith(sep);
    card.icon = card.isFolder ? QStringLiteral("folder") : iconForExtension(card.ext);
    card.color = card.isFolder ? QStringLiteral("#4A90D9") : colorForExtension(card.ext);
    const QString needle = query.trimmed();
    // For example, name "Report.pdf" with query " port " gives needle "port" at index 2: before
    // "Re", match "port", after ".pdf". With no hit or a blank query, the whole name goes in
    // before.
    const qsizetype at = needle.isEmpty() ? -1 : card.name.indexOf(needle, 0, Qt::CaseInsensitive);
    if (at < 0) {
        card.before = card.name;
    } else {
        card.before = card.name.left(at);
        card.match = card.name.mid(at, needle.size());
        card.after = card.name.mid(at + needle.size());
    }
    return card;
}

SuggestionCard suggestionCard(const QString& suggestion, const QList<ToolRecord>& catalogue) {
    const S& t = S::chinese();
    // Prefix tests come first. Next is the first catalogue tool whose key appears in the
    // suggestion or whose display name contains the whole suggestion. Otherwise the card shows the
    // suggestion itself with an empty key.
    if (suggestion.startsWith(QLatin1String("entryGenTool")))
        return {t.entryGenTool(), t.aiSuggestsGenTool(), QStringLiteral("entryGenTool")};
    if (suggestion.startsWith(QLatin1String("entryGenPipe")))
        return {t.entryGenPipe(), t.aiSuggestsGenPipe(), QStringLiteral("entryGenPipe")};
    for (const ToolRecord& tool : catalogue)
        if (suggestion.contains(tool.nameKey) || toolName(tool).contains(suggestion))
            return {toolName(tool), toolDesc(tool), tool.nameKey};
    return {suggestion, t.aiSuggestion(), QString()};
}

QString toolNamedBy(const QString& text, const QList<ToolRecord>& catalogue) {
    const QString query = text.trimmed();
    if (query.isEmpty())
        return {};
    Matcher names(MatchOptions{false, true});
    names.setQuery(query);
    for (const ToolRecord& tool : catalogue) {
        const std::optional<Match> m = names.match(toolName(tool));
        // Only Prefix and stronger kinds count, which relies on MatchKind's ordering. The first
        // tool in catalogue order wins, not the best-scoring one.
        if (m && m->kind >= MatchKind::Prefix)
            return tool.nameKey;
    }
    return {};
}

// Works on the lower-cased whole path, so ".PNG" matches. The checks run in order: images, PDF,
// spreadsheets, then JSON.
QString toolForDroppedFile(const QString& path) {
    const QString name = path.toLower();
    for (const char* ext : {".png", ".jpg", ".jpeg", ".bmp", ".webp"})
        if (name.endsWith(QLatin1String(ext)))
            return QStringLiteral("toolImgCompress");
    if (name.endsWith(QLatin1String(".pdf")))
        return QStringLiteral("toolPdf2word");
    for (const char* ext : {".xlsx", ".xls", ".csv"})
        if (name.endsWith(QLatin1String(ext)))
            return QStringLiteral("toolExcel");
    if (name.endsWith(QLatin1String(".json")))
        return QStringLiteral("toolJsonFmt");
    return {};
}

} // namespace ks::mini
