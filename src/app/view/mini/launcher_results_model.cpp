/*
 * Holds the launcher's results as a flat model of typed rows, each a type name plus a field map.
 * update calls build to lay out the rows section by section from the search inputs, and
 * replaceRows then applies only the differences so views keep their state. Two cursors sit beside
 * the rows: a selection index within each of the file and app sections, and the current row that
 * Enter acts on. hoverRow, the move methods and selectFirst keep these in step, and _choiceText
 * records the text at which the user last chose a row so a refresh for that same text does not
 * undo the choice.
 */
#include "launcher_results_model.h"

#include "app/core/match/matcher.h"
#include "app/l10n/strings.h"
#include "app/theme/app_theme.h"
#include "app/view/tools/util/util_texts.h"
#include "launcher_highlight.h"
#include "mini_records.h"
#include "mini_tool_views.h"

#include <QDateTime>

namespace ks {

namespace {

QString matchColor() {
    // Read once on first use and kept for the life of the process.
    static const QString color = AppTheme().textMatch().name();
    return color;
}

// The file name with the matched characters emphasised: the matcher's positions (pinyin
// and fuzzy matches included), else the first plain occurrence.
QString fileTitle(const mini::FileCard& c, const QString& query) {
    Matcher matcher;
    matcher.setQuery(query.trimmed());
    if (std::optional<Match> m = matcher.match(c.name))
        return mini::emphasised(c.name, m->positions, matchColor());
    // The fallback marks the plain occurrence by offset: with before "my" and match "rep", the
    // positions are 2, 3 and 4.
    QList<int> positions;
    for (int i = 0; i < c.match.size(); ++i)
        positions.append(int(c.before.size()) + i);
    return mini::emphasised(c.name, positions, matchColor());
}

} // namespace

LauncherResultsModel::LauncherResultsModel(QObject* parent) : QAbstractListModel(parent) {}

int LauncherResultsModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant LauncherResultsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& r = _rows.at(index.row());
    switch (role) {
    case TypeRole:
        return r.type;
    case EntryRole:
        return r.fields;
    case SelectedRole: {
        // Only file and app rows can be selected, and only when their index within their section
        // equals that section's selection; a row without an index reads as -1.
        const int i = r.fields.value(QStringLiteral("index"), -1).toInt();
        if (r.type == QLatin1String("file"))
            return i == _fileSelection;
        if (r.type == QLatin1String("app"))
            return i == _appSelection;
        return false;
    }
    case KeyRole:
        return r.fields.value(QStringLiteral("key"));
    case PathRole:
        return r.fields.value(QStringLiteral("path"));
    default:
        return {};
    }
}

QHash<int, QByteArray> LauncherResultsModel::roleNames() const {
    return {{TypeRole, "type"},
            {EntryRole, "entry"},
            {SelectedRole, "selected"},
            {KeyRole, "key"},
            {PathRole, "path"}};
}

QVariantMap LauncherResultsModel::rowAt(int row) const {
    if (row < 0 || row >= count())
        return {};
    // Returns a copy of the row's fields with its row number and selected state added, for callers
    // that don't use the roles; out of range gives an empty map.
    QVariantMap map = _rows.at(row).fields;
    map.insert(QStringLiteral("row"), row);
    map.insert(QStringLiteral("selected"), data(index(row), SelectedRole));
    return map;
}

QVariantList LauncherResultsModel::rows() const {
    QVariantList out;
    for (int i = 0; i < count(); ++i)
        out.append(rowAt(i));
    return out;
}

QList<LauncherResultsModel::Row>
LauncherResultsModel::build(const ResultInputs& in,
                            const QList<mini::ToolRecord>& catalogue) const {
    QList<Row> rows;
    const QString text = in.text.trimmed();
    // Blank text yields no rows at all, not even the model settings row.
    if (text.isEmpty())
        return rows;
    const S& t = S::chinese();
    auto row = [&rows](const QString& type, QVariantMap fields) {
        // Every row's fields also carry its type, so the entry map has it as well.
        fields.insert(QStringLiteral("type"), type);
        rows.append({type, fields});
    };
    if (in.modelMissing)
        row("config", {{"title", t.launcherConfigureModel()},
                       {"subtitle", t.launcherConfigureModelDesc()},
                       {"key", QStringLiteral("settings:model")}});
    if (in.searching)
        row("spinner", {{"text", t.launcherSearching()}});
    if (!in.apps.isEmpty()) {
        row("header", {{"text", t.launcherApps()}});
        for (int i = 0; i < in.apps.size(); ++i) {
            const QVariantMap app = in.apps.at(i).toMap();
            const QString name = app.value("name").toString();
            row("app", {{"name", name},
                        {"path", app.value("path").toString()},
                        {"id", app.value("id").toString()},
                        {"titleHtml",
                         mini::emphasised(name, app.value("positions").toList(), matchColor())},
                        // Found by its name, not only by its keywords or description.
                        {"byName", !app.value("positions").toList().isEmpty() ||
                                       name.contains(in.text.trimmed(), Qt::CaseInsensitive)},
                        {"index", i}});
        }
    }
    if (!in.files.isEmpty()) {
        row("header", {{"text", in.liveScan ? t.launcherFilesLive() : t.launcherFiles()}});
        for (int i = 0; i < in.files.size(); ++i) {
            const mini::FileCard c = mini::fileCard(in.files.at(i), in.text);
            row("file", {{"path", c.path},
                         {"name", c.name},
                         {"folder", c.folder},
                         {"ext", c.ext},
                         {"isFolder", c.isFolder},
                         {"icon", c.icon},
                         {"color", c.color},
                         {"before", c.before},
                         {"match", c.match},
                         {"after", c.after},
                         {"titleHtml", fileTitle(c, in.text)},
                         {"index", i}});
        }
    }
    if (!in.clips.isEmpty()) {
        row("header", {{"text", util::text("clipHeader")}});
        for (const QVariant& v : in.clips) {
            const QVariantMap clip = v.toMap();
            const QString preview = clip.value("preview").toString();
            // The clip's millisecond time is shown in local time as month-day hour:minute, and its
            // key is built from the clip's own index.
            row("clip", {{"title", preview},
                         {"titleHtml", mini::emphasised(preview, clip.value("positions").toList(),
                                                        matchColor())},
                         {"subtitle", QDateTime::fromMSecsSinceEpoch(clip.value("ms").toLongLong())
                                          .toString(QStringLiteral("MM-dd HH:mm"))},
                         {"text", clip.value("text")},
                         {"icon", QStringLiteral("content_paste")},
                         {"key", QStringLiteral("clip:%1").arg(clip.value("index").toInt())}});
        }
    }
    // Tools from the catalogue join the action records only when the inputs allow tools.
    const QList<mini::ActionRecord> records = mini::buildActionRecords(
        text, in.tools ? catalogue : QList<mini::ToolRecord>{}, in.options, in.boosts);
    if (!records.isEmpty()) {
        row("header", {{"text", t.launcherActions()}});
        QString lastGroup;
        for (const mini::ActionRecord& r : records) {
            // A group row is added whenever the group differs from the previous record's, so
            // records must arrive grouped to get one heading per group.
            if (r.group != lastGroup)
                row("group", {{"text", r.group}});
            lastGroup = r.group;
            QVariantMap fields{{"title", r.name},
                               {"subtitle", r.desc},
                               {"key", r.key},
                               {"color", r.color},
                               {"tint", mini::toolTint(r.color)}};
            // titleHtml is set only for a name match; defaultCurrent treats its presence as the
            // sign that a tool was searched for by name.
            if (!r.positions.isEmpty())
                fields.insert(QStringLiteral("titleHtml"),
                              mini::emphasised(r.name, r.positions, matchColor()));
            row("action", fields);
        }
    }
    // The model settings row alone still leaves the rest of the list to say what was found.
    if (rows.size() == (in.modelMissing ? 1 : 0)) {
        // The search spinner also counts as a row, so while it shows, neither the AI suggestion
        // nor the empty notice appears.
        if (in.aiThinking) {
            row("spinner", {{"text", t.launcherThinking()}});
        } else if (!in.aiSuggestion.isEmpty()) {
            const mini::SuggestionCard card = mini::suggestionCard(in.aiSuggestion, catalogue);
            row("header", {{"text", t.launcherAiHeader()}});
            row("ai", {{"title", card.title}, {"subtitle", card.subtitle}, {"key", card.key}});
        } else {
            row("empty", {{"text", t.launcherNoMatch()}});
        }
    }
    return rows;
}

void LauncherResultsModel::update(const ResultInputs& inputs,
                                  const QList<mini::ToolRecord>& catalogue) {
    _fileCount = int(inputs.files.size());
    _appCount = int(inputs.apps.size());
    // Selections beyond the new results point at nothing.
    const int file = _fileSelection < _fileCount ? _fileSelection : -1;
    const int app = _appSelection < _appCount ? _appSelection : -1;
    // If only two files arrive while the third was selected, the selection becomes -1, and these
    // flags keep that change for the signals sent after replaceRows.
    const bool fileMoved = file != _fileSelection, appMoved = app != _appSelection;
    _fileSelection = file;
    _appSelection = app;
    // The current row's identity is taken before the rows change, because afterwards the same row
    // number may hold another entry.
    const QString currentIdentity = identity(_current);
    _text = inputs.text.trimmed();
    replaceRows(build(inputs, catalogue));
    // The selection signals fire only after the new rows are in place.
    if (fileMoved)
        emit fileSelectionChanged();
    if (appMoved)
        emit appSelectionChanged();
    // The current row stays the same entry when it is still there.
    int stays = -1;
    for (int r = 0; !currentIdentity.isEmpty() && r < count() && stays < 0; ++r)
        if (identity(r) == currentIdentity)
            stays = r;
    // Without a match, the current row falls back to the default choice for the new rows.
    setCurrent(stays >= 0 ? stays : defaultCurrent());
    const QString text = inputs.text.trimmed();
    // Text for the send row, empty when the text is blank; its signal fires only on a change.
    const QString send = text.isEmpty() ? QString() : S::chinese().launcherSendPrefix() + text;
    if (send != _sendTitle) {
        _sendTitle = send;
        emit sendTitleChanged();
    }
}

// Rows with a non-empty path are keyed by type and path, e.g. "file:/tmp/a.txt". Other rows use
// their section index if they have one, else their key and title, e.g. "action:calc:Calculator".
QString LauncherResultsModel::identity(int row) const {
    if (row < 0 || row >= count())
        return {};
    const Row& r = _rows.at(row);
    // A file or application is itself, wherever fresh results put it.
    const QString path = r.fields.value(QStringLiteral("path")).toString();
    if (!path.isEmpty())
        return r.type + QLatin1Char(':') + path;
    const QVariant index = r.fields.value(QStringLiteral("index"));
    return r.type + QLatin1Char(':') +
           (index.isValid() ? index.toString()
                            : r.fields.value(QStringLiteral("key")).toString() + QLatin1Char(':') +
                                  r.fields.value(QStringLiteral("title")).toString());
}

bool LauncherResultsModel::isActionable(int row) const {
    if (row < 0 || row >= count())
        return false;
    // Headers, group headings, spinners and the empty notice can never be current.
    const QString& type = _rows.at(row).type;
    return type == QLatin1String("app") || type == QLatin1String("file") ||
           type == QLatin1String("action") || type == QLatin1String("ai") ||
           type == QLatin1String("config") || type == QLatin1String("clip");
}

int LauncherResultsModel::defaultCurrent() const {
    int firstApp = -1, firstFile = -1, firstClip = -1, firstNamed = -1, firstOtherApp = -1;
    for (int r = 0; r < count(); ++r) {
        // The browser check below returns at once, so a bare-address browser action wins even over
        // apps and files seen earlier in the scan.
        const Row& row = _rows.at(r);
        // A bare address is meant to be opened; one followed by words is a question about it.
        if (row.type == QLatin1String("action") &&
            row.fields.value(QStringLiteral("key")).toString() == QLatin1String("__browser__") &&
            !row.fields.value(QStringLiteral("title"))
                 .toString()
                 .trimmed()
                 .contains(QLatin1Char(' ')))
            return r;
        if (row.type == QLatin1String("app")) {
            // An application found only by a keyword ("JSON" in an office suite's list) is a
            // weaker answer than a tool whose name the text matched.
            const bool byName = row.fields.value(QStringLiteral("byName"), true).toBool();
            if (byName && firstApp < 0)
                firstApp = r;
            if (!byName && firstOtherApp < 0)
                firstOtherApp = r;
        }
        if (row.type == QLatin1String("file") && firstFile < 0)
            firstFile = r;
        if (row.type == QLatin1String("clip") && firstClip < 0)
            firstClip = r;
        // A tool or quick entry whose name the text matched (its characters are bold) is
        // what was searched for, not a sentence for the assistant.
        if (row.type == QLatin1String("action") && firstNamed < 0 &&
            row.fields.contains(QStringLiteral("titleHtml")))
            firstNamed = r;
    }
    // The order of preference is apps found by name, files, clips, name-matched actions, then apps
    // found only by keywords; -1 when none exists.
    return firstApp >= 0     ? firstApp
           : firstFile >= 0  ? firstFile
           : firstClip >= 0  ? firstClip
           : firstNamed >= 0 ? firstNamed
                             : firstOtherApp;
}

void LauncherResultsModel::setCurrent(int row) {
    // Emits only on a real change.
    if (row == _current)
        return;
    _current = row;
    emit currentChanged();
}

bool LauncherResultsModel::moveCurrent(bool forward) {
    QList<int> rows;
    for (int r = 0; r < count(); ++r)
        if (isActionable(r))
            rows.append(r);
    if (rows.isEmpty())
        return false;
    // When the current row is not actionable, forward takes the first row and backward the last.
    // Otherwise it steps and wraps, with backward adding size − 1: with three rows, backward from
    // the first gives (0 + 2) % 3 = 2.
    const int at = int(rows.indexOf(_current));
    int next;
    if (at < 0)
        next = forward ? 0 : int(rows.size()) - 1;
    else
        next = (at + (forward ? 1 : int(rows.size()) - 1)) % int(rows.size());
    // Moving goes through hoverRow, so the section selection and the recorded choice follow the
    // current row.
    hoverRow(rows.at(next));
    return true;
}

void LauncherResultsModel::replaceRows(QList<Row> rows) {
    // The rows that stay the same at both ends are kept; the middle is changed in place as
    // far as both lists reach, and the rest inserted or removed.
    const int oldCount = count(), newCount = int(rows.size());
    int head = 0;
    while (head < oldCount && head < newCount && _rows.at(head) == rows.at(head))
        ++head;
    int tail = 0;
    // The tail is bounded by what the head left, so the two never overlap.
    while (tail < oldCount - head && tail < newCount - head &&
           _rows.at(oldCount - 1 - tail) == rows.at(newCount - 1 - tail))
        ++tail;
    // For old A B C D and new A X D, head is 1, tail is 1, the middles are 2 and 1 and common is
    // 1. Row 1 becomes X with one dataChanged, and row 2 is removed.
    const int oldMiddle = oldCount - head - tail, newMiddle = newCount - head - tail;
    const int common = std::min(oldMiddle, newMiddle);
    for (int i = 0; i < common; ++i)
        _rows[head + i] = rows.at(head + i);
    if (common > 0)
        emit dataChanged(index(head), index(head + common - 1));
    if (newMiddle > oldMiddle) {
        beginInsertRows({}, head + common, head + newMiddle - 1);
        for (int i = common; i < newMiddle; ++i)
            _rows.insert(head + i, rows.at(head + i));
        endInsertRows();
    } else if (oldMiddle > newMiddle) {
        beginRemoveRows({}, head + common, head + oldMiddle - 1);
        _rows.remove(head + common, oldMiddle - newMiddle);
        endRemoveRows();
    }
    // count changes only when the lengths differ; a refresh of the same length emits only
    // dataChanged.
    if (oldCount != newCount)
        emit countChanged();
}

int LauncherResultsModel::rowOf(const QString& type, int index) const {
    // Gives the first row of that type whose index field matches; -1 for a negative index or when
    // there is no such row.
    if (index < 0)
        return -1;
    for (int r = 0; r < count(); ++r)
        if (_rows.at(r).type == type &&
            _rows.at(r).fields.value(QStringLiteral("index")).toInt() == index)
            return r;
    return -1;
}

void LauncherResultsModel::selectionMoved(const QString& type, int from, int to) {
    // Only the Selected role of the old and new rows is refreshed; an end at -1 has no row and is
    // skipped.
    for (const int r : {rowOf(type, from), rowOf(type, to)})
        if (r >= 0)
            emit dataChanged(index(r), index(r), {SelectedRole});
}

void LauncherResultsModel::setFileSelection(int i) {
    // -1 clears the selection; values beyond the section, or unchanged ones, are ignored.
    if (i < -1 || i >= _fileCount || i == _fileSelection)
        return;
    const int from = _fileSelection;
    _fileSelection = i;
    selectionMoved(QStringLiteral("file"), from, i);
    emit fileSelectionChanged();
}

void LauncherResultsModel::setAppSelection(int i) {
    if (i < -1 || i >= _appCount || i == _appSelection)
        return;
    const int from = _appSelection;
    _appSelection = i;
    selectionMoved(QStringLiteral("app"), from, i);
    emit appSelectionChanged();
}

void LauncherResultsModel::selectFirst() {
    // Arrow keys pressed while the search for the text still ran chose among rows that stay
    // (the tools, the entries): the fresh results must not take that choice back.
    const bool chosen = !_choiceText.isEmpty() && _choiceText == _text && isActionable(_current);
    // When the choice stands, hoverRow on the current row sets its own section's selection again,
    // overriding the first entry picked here.
    setFileSelection(_fileCount > 0 ? 0 : -1);
    setAppSelection(_appCount > 0 ? 0 : -1);
    if (chosen)
        hoverRow(_current);
    else
        setCurrent(defaultCurrent());
}

void LauncherResultsModel::clearSelection() {
    // Clearing forgets the recorded choice, so the next selectFirst takes the default row.
    _choiceText.clear();
    setFileSelection(-1);
    setAppSelection(-1);
    setCurrent(-1);
}

void LauncherResultsModel::hoverRow(int row) {
    if (row < 0 || row >= count())
        return;
    const Row& r = _rows.at(row);
    const int i = r.fields.value(QStringLiteral("index"), -1).toInt();
    if (r.type == QLatin1String("file"))
        setFileSelection(i);
    else if (r.type == QLatin1String("app"))
        setAppSelection(i);
    // What the pointer rests on is what Enter acts on, as the highlight has always said.
    if (isActionable(row)) {
        setCurrent(row);
        _choiceText = _text;
    }
}

bool LauncherResultsModel::moveFileSelection(bool forward) {
    if (_fileCount == 0)
        return false;
    const int step = forward ? 1 : _fileCount - 1;
    // Wraps within the section: with three files and the third selected, forward gives (2 + 1) % 3
    // = 0.
    setFileSelection(((_fileSelection < 0 ? 0 : _fileSelection) + step) % _fileCount);
    // The current row follows to that file's row, and the choice is recorded for the present text.
    setCurrent(rowOf(QStringLiteral("file"), _fileSelection));
    _choiceText = _text;
    return true;
}

QString LauncherResultsModel::selectedFile() const {
    const int r = rowOf(QStringLiteral("file"), _fileSelection);
    // Empty when no file is selected.
    return r < 0 ? QString() : _rows.at(r).fields.value(QStringLiteral("path")).toString();
}

} // namespace ks
