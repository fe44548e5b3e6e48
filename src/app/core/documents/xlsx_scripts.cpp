/*
 * Builds the Python source for each workbook task by putting a shared head in front of a task
 * body. The head exits with code 3 when openpyxl cannot be imported, turns empty cells into empty
 * strings and provides atomically() for writing files. Every task opens its source sheet read-only
 * with cached values in place of formulas and takes its paths and limits from sys.argv.
 */
#include "app/core/documents/xlsx_scripts.h"

namespace ks::documents::xlsx {

namespace {

// Shared head: the import with its own exit code, and a way to write a file atomically
// (a temporary file beside the target, renamed over it when complete).
const char kHead[] = R"PY(
import sys, os, json, tempfile
try:
    import openpyxl
except ImportError:
    sys.stderr.write("No module named 'openpyxl'\n")
    sys.exit(3)

def cell(v):
    return "" if v is None else str(v)

def atomically(target, write):
    folder = os.path.dirname(os.path.abspath(target))
    fd, tmp = tempfile.mkstemp(dir=folder, prefix=".ks_export_", suffix=os.path.splitext(target)[1])
    os.close(fd)
    try:
        write(tmp)
        os.replace(tmp, target)
    except BaseException:
        try:
            os.unlink(tmp)
        except OSError:
            pass
        raise
)PY";

// The head comes first, so the import check runs before any line of the body.
QString withHead(const char* body) {
    return QString::fromUtf8(kHead) + QString::fromUtf8(body);
}

} // namespace

QString previewScript() {
    // Read-only worksheets can report no dimensions. In that case the script counts every row and
    // the widest one itself, which is a second full pass over the sheet.
    return withHead(R"PY(
path, limit = sys.argv[1], int(sys.argv[2])
wb = openpyxl.load_workbook(path, read_only=True, data_only=True)
ws = wb.active
rows = [[cell(v) for v in row] for row in ws.iter_rows(max_row=limit, values_only=True)]
max_row, max_col = ws.max_row, ws.max_column
if max_row is None or max_col is None:
    max_row, max_col = 0, 0
    for row in ws.iter_rows(values_only=True):
        max_row += 1
        max_col = max(max_col, len(row))
print(json.dumps({"rows": max_row, "cols": max_col, "preview": rows}, ensure_ascii=False))
)PY");
}

QString textScript() {
    // Trailing empty cells are dropped before joining, so rows do not end in tabs. The reported
    // row count falls back to the number of lines read when max_row is empty.
    return withHead(R"PY(
path, limit = sys.argv[1], int(sys.argv[2])
wb = openpyxl.load_workbook(path, read_only=True, data_only=True)
ws = wb.active
lines = []
for row in ws.iter_rows(max_row=limit, values_only=True):
    cells = [cell(v) for v in row]
    while cells and cells[-1] == "":
        cells.pop()
    lines.append("\t".join(cells))
print(json.dumps({"rows": ws.max_row or len(lines), "text": "\n".join(lines)}, ensure_ascii=False))
)PY");
}

QString toCsvScript() {
    // The utf-8-sig encoding writes the byte-order mark, and newline="" leaves line endings to the
    // csv module.
    return withHead(R"PY(
import csv
source, target = sys.argv[1], sys.argv[2]
wb = openpyxl.load_workbook(source, read_only=True, data_only=True)
ws = wb.active
def write(tmp):
    with open(tmp, "w", encoding="utf-8-sig", newline="") as f:
        w = csv.writer(f)
        for row in ws.iter_rows(values_only=True):
            w.writerow([cell(v) for v in row])
atomically(target, write)
print(target)
)PY");
}

QString toXlsxScript() {
    // Rows come from the source workbook when a second argument is given, otherwise from a JSON
    // array read from standard input. The write-only workbook gets one new sheet holding them.
    return withHead(R"PY(
target = sys.argv[1]
if len(sys.argv) > 2:
    src = openpyxl.load_workbook(sys.argv[2], read_only=True, data_only=True).active
    rows = src.iter_rows(values_only=True)
else:
    rows = json.loads(sys.stdin.buffer.read().decode("utf-8"))
def write(tmp):
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet()
    for row in rows:
        ws.append(list(row))
    wb.save(tmp)
atomically(target, write)
print(target)
)PY");
}

} // namespace ks::documents::xlsx
