#include "json_text.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <vector>

namespace ks::jsontext {

namespace {

// A parsed value whose objects keep their members in order: scalars hold their output text.
struct Node {
    enum Kind : unsigned char { Object, Array, Scalar };
    Kind kind = Scalar;
    QByteArray scalar;
    std::vector<QByteArray> keys; // objects: the encoded member names, first places kept
    std::vector<Node> children;   // objects: the members' values; arrays: the elements
};

struct Reason {
    const char* zh;
    const char* en;
};

Reason reasonOf(QJsonParseError::ParseError error) {
    switch (error) {
    case QJsonParseError::UnterminatedObject:
        return {"对象没有正确结束（缺少 } 或多了逗号）", "unterminated object"};
    case QJsonParseError::MissingNameSeparator:
        return {"成员名后缺少冒号", "missing ':' after a member name"};
    case QJsonParseError::UnterminatedArray:
        return {"数组没有正确结束（缺少 ] 或多了逗号）", "unterminated array"};
    case QJsonParseError::MissingValueSeparator:
        return {"缺少分隔的逗号", "missing ',' between values"};
    case QJsonParseError::IllegalValue:
        return {"无效的值", "illegal value"};
    case QJsonParseError::TerminationByNumber:
        return {"数字之后内容意外结束", "input ended inside a number"};
    case QJsonParseError::IllegalNumber:
        return {"无效的数字", "illegal number"};
    case QJsonParseError::IllegalEscapeSequence:
        return {"无效的转义序列", "illegal escape sequence"};
    case QJsonParseError::IllegalUTF8String:
        return {"字符串中有无效的 UTF-8 字符", "illegal UTF-8 in a string"};
    case QJsonParseError::UnterminatedString:
        return {"字符串没有结束（缺少 \"）", "unterminated string"};
    case QJsonParseError::MissingObject:
        return {"此处缺少成员或值（可能多了逗号）",
                "a member or value is missing here (an extra comma?)"};
    case QJsonParseError::DeepNesting:
        return {"嵌套层数过深", "too deeply nested"};
    case QJsonParseError::DocumentTooLarge:
        return {"内容过大", "document too large"};
    case QJsonParseError::GarbageAtEnd:
    default:
        return {"值之后有多余的内容", "unexpected content after the value"};
    }
}

ParseFailure failureAt(const QByteArray& text, qsizetype offset, Reason reason) {
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    ParseFailure f;
    f.line = 1;
    f.column = 1;
    for (qsizetype i = 0; i < offset; ++i) {
        const auto c = static_cast<unsigned char>(text.at(i));
        if (c == '\n') {
            ++f.line;
            f.column = 1;
        } else if ((c & 0xC0) != 0x80) { // the first byte of a character
            ++f.column;
        }
    }
    f.reasonZh = QString::fromUtf8(reason.zh);
    f.reasonEn = QString::fromUtf8(reason.en);
    return f;
}

void appendEscaped(QByteArray& out, uint code) {
    switch (code) {
    case '"':
        out += "\\\"";
        return;
    case '\\':
        out += "\\\\";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        break;
    }
    if (code < 0x20) {
        out += "\\u00";
        out += "0123456789abcdef"[code >> 4];
        out += "0123456789abcdef"[code & 0xF];
        return;
    }
    // Everything else is written as the character itself, in UTF-8.
    char buf[4];
    int n = 0;
    if (code < 0x80) {
        buf[n++] = char(code);
    } else if (code < 0x800) {
        buf[n++] = char(0xC0 | (code >> 6));
        buf[n++] = char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        buf[n++] = char(0xE0 | (code >> 12));
        buf[n++] = char(0x80 | ((code >> 6) & 0x3F));
        buf[n++] = char(0x80 | (code & 0x3F));
    } else {
        buf[n++] = char(0xF0 | (code >> 18));
        buf[n++] = char(0x80 | ((code >> 12) & 0x3F));
        buf[n++] = char(0x80 | ((code >> 6) & 0x3F));
        buf[n++] = char(0x80 | (code & 0x3F));
    }
    out.append(buf, n);
}

// Reads text that the library parser has already accepted, so it only has to follow the
// grammar, never to report on it.
class OrderedReader {
public:
    explicit OrderedReader(const QByteArray& text) : _s(text.constData()), _n(text.size()) {}

    qsizetype pos() const { return _i; }
    void skipSpace() {
        while (_i < _n && (_s[_i] == ' ' || _s[_i] == '\n' || _s[_i] == '\r' || _s[_i] == '\t'))
            ++_i;
    }
    bool atEnd() const { return _i >= _n; }

    Node value() {
        skipSpace();
        Node node;
        const char c = _i < _n ? _s[_i] : '\0';
        if (c == '{') {
            node.kind = Node::Object;
            object(node);
        } else if (c == '[') {
            node.kind = Node::Array;
            ++_i;
            skipSpace();
            if (_s[_i] == ']') {
                ++_i;
                return node;
            }
            for (;;) {
                node.children.push_back(value());
                skipSpace();
                if (_s[_i++] == ']')
                    break;
            }
        } else if (c == '"') {
            node.scalar = string();
        } else if (c == 't' || c == 'n') {
            node.scalar = QByteArray(_s + _i, 4);
            _i += 4;
        } else if (c == 'f') {
            node.scalar = QByteArray("false");
            _i += 5;
        } else {
            node.scalar = number();
        }
        return node;
    }

private:
    void object(Node& node) {
        ++_i;
        skipSpace();
        if (_s[_i] == '}') {
            ++_i;
            return;
        }
        QHash<QByteArray, qsizetype> index;
        for (;;) {
            skipSpace();
            QByteArray key = string();
            skipSpace();
            ++_i; // ':'
            Node member = value();
            const auto found = index.constFind(key);
            if (found != index.constEnd()) {
                node.children[std::size_t(*found)] = std::move(member);
            } else {
                index.insert(key, qsizetype(node.keys.size()));
                node.keys.push_back(std::move(key));
                node.children.push_back(std::move(member));
            }
            skipSpace();
            if (_s[_i++] == '}')
                break;
        }
    }

    uint hex4() {
        uint v = 0;
        for (int k = 0; k < 4; ++k) {
            const char h = _s[_i++];
            v = v * 16 + uint(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
        }
        return v;
    }

    // The string re-encoded from its characters, quotes included.
    QByteArray string() {
        QByteArray out;
        out += '"';
        ++_i;
        for (;;) {
            const char c = _s[_i++];
            if (c == '"')
                break;
            if (c != '\\') {
                if (c == '\x7f' || static_cast<unsigned char>(c) >= 0x20)
                    out += c;
                else
                    appendEscaped(out, uint(static_cast<unsigned char>(c)));
                continue;
            }
            const char e = _s[_i++];
            uint code = 0;
            switch (e) {
            case 'b':
                code = '\b';
                break;
            case 'f':
                code = '\f';
                break;
            case 'n':
                code = '\n';
                break;
            case 'r':
                code = '\r';
                break;
            case 't':
                code = '\t';
                break;
            case 'u': {
                code = hex4();
                // A surrogate pair makes one character; a lone half is kept as it was
                // written, as nothing else can stand for it.
                if (code >= 0xD800 && code < 0xDC00 && _i + 6 <= _n && _s[_i] == '\\' &&
                    _s[_i + 1] == 'u') {
                    const qsizetype back = _i;
                    _i += 2;
                    const uint low = hex4();
                    if (low >= 0xDC00 && low < 0xE000) {
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    } else {
                        _i = back;
                    }
                }
                if (code >= 0xD800 && code < 0xE000) {
                    out += QByteArray("\\u") + QByteArray::number(code, 16).rightJustified(4, '0');
                    continue;
                }
                break;
            }
            default: // '"', '\\', '/'
                code = uint(static_cast<unsigned char>(e));
                break;
            }
            appendEscaped(out, code);
        }
        out += '"';
        return out;
    }

    QByteArray number() {
        const qsizetype start = _i;
        bool fraction = false;
        while (_i < _n) {
            const char c = _s[_i];
            if (c == '.' || c == 'e' || c == 'E')
                fraction = true;
            else if (!(c == '-' || c == '+' || (c >= '0' && c <= '9')))
                break;
            ++_i;
        }
        QByteArray raw(_s + start, _i - start);
        if (!fraction)
            return raw;
        const double d = raw.toDouble();
        // Out of range of a double: the digits as written are the closest thing there is.
        if (!std::isfinite(d))
            return raw;
        return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
    }

    const char* _s;
    qsizetype _n;
    qsizetype _i = 0;
};

void write(const Node& node, bool compact, int depth, QByteArray& out) {
    if (node.kind == Node::Scalar) {
        out += node.scalar;
        return;
    }
    const bool object = node.kind == Node::Object;
    const char open = object ? '{' : '[', close = object ? '}' : ']';
    out += open;
    if (node.children.empty()) {
        out += close;
        return;
    }
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        if (i > 0)
            out += ',';
        if (!compact) {
            out += '\n';
            out += QByteArray(2 * (depth + 1), ' ');
        }
        if (object) {
            out += node.keys[i];
            out += compact ? ":" : ": ";
        }
        write(node.children[i], compact, depth + 1, out);
    }
    if (!compact) {
        out += '\n';
        out += QByteArray(2 * depth, ' ');
    }
    out += close;
}

bool isWordChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '+' || c == '-' || c == '_';
}

bool isSpaceChar(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Where the reader stopped, as the place to show the user. The library reports the offset
// just past what it could not take, except at the end of the text; a misspelt literal is
// shown from its first character.
qsizetype errorPosition(const QByteArray& text, qsizetype offset, QJsonParseError::ParseError e) {
    const qsizetype n = text.size();
    if (e == QJsonParseError::UnterminatedObject || e == QJsonParseError::UnterminatedArray ||
        e == QJsonParseError::UnterminatedString || e == QJsonParseError::TerminationByNumber)
        return std::clamp<qsizetype>(offset, 0, n);
    qsizetype pos = std::clamp<qsizetype>(offset - 1, 0, n);
    while (pos < n && isSpaceChar(text.at(pos)))
        ++pos;
    if (pos > 0 && (pos == n || !isWordChar(text.at(pos))) && isWordChar(text.at(pos - 1)))
        while (pos > 0 && isWordChar(text.at(pos - 1)))
            --pos;
    return pos;
}

} // namespace

Outcome reformat(const QByteArray& utf8, bool compact) {
    Outcome outcome;
    // A lone number, string or literal is a document too: such a text is read inside an
    // array of our own, where anything after the value shows as a missing comma.
    qsizetype first = 0;
    while (first < utf8.size() && isSpaceChar(utf8.at(first)))
        ++first;
    const bool wrapped = first >= utf8.size() || (utf8.at(first) != '{' && utf8.at(first) != '[');
    QJsonParseError error{};
    QJsonDocument::fromJson(wrapped ? '[' + utf8 + ']' : utf8, &error);
    if (error.error != QJsonParseError::NoError) {
        QJsonParseError::ParseError kind = error.error;
        if (wrapped && kind == QJsonParseError::MissingValueSeparator)
            kind = QJsonParseError::GarbageAtEnd;
        const qsizetype offset = error.offset - (wrapped ? 1 : 0);
        qsizetype pos = errorPosition(utf8, offset, kind);
        if (!wrapped && kind == QJsonParseError::GarbageAtEnd) {
            // The value before it was read whole: the extra text starts where it ends.
            OrderedReader reader(utf8);
            reader.value();
            reader.skipSpace();
            pos = reader.pos();
        }
        outcome.failure = failureAt(utf8, pos, reasonOf(kind));
        return outcome;
    }
    OrderedReader reader(utf8);
    reader.skipSpace();
    if (reader.atEnd()) {
        outcome.failure = failureAt(utf8, 0, reasonOf(QJsonParseError::IllegalValue));
        return outcome;
    }
    const Node root = reader.value();
    reader.skipSpace();
    if (!reader.atEnd()) {
        outcome.failure = failureAt(utf8, reader.pos(), reasonOf(QJsonParseError::GarbageAtEnd));
        return outcome;
    }
    outcome.text.reserve(compact ? utf8.size() : utf8.size() * 2);
    write(root, compact, 0, outcome.text);
    outcome.ok = true;
    return outcome;
}

QString describe(const ParseFailure& f, bool zh) {
    if (zh)
        return QStringLiteral("第 %1 行，第 %2 列：%3").arg(f.line).arg(f.column).arg(f.reasonZh);
    return QStringLiteral("line %1, column %2: %3").arg(f.line).arg(f.column).arg(f.reasonEn);
}

} // namespace ks::jsontext
