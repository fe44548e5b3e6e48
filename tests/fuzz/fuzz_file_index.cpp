// The file index decoder over an index file of any content. A file it accepts must survive
// encode and decode unchanged, entry for entry; on every table the fast name search must give
// what the plain walk over the entries gives.
#include "app/core/files/file_index_codec.h"
#include "fuzz/fuzz_support.h"

using namespace ks;

namespace {

bool sameTable(const FileNameTable& a, const FileNameTable& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.nameAt(i) != b.nameAt(i) || a.pathAt(i) != b.pathAt(i))
            return false;
    return true;
}

// Needles cut from the names themselves, so that some of them match.
void checkQueries(const FileNameTable& table) {
    for (qsizetype i = 0; i < std::min<qsizetype>(table.size(), 4); ++i) {
        const QString name = table.nameAt(i);
        for (const QString& needle : {name, name.mid(1, 2), name.right(1), name.left(3)}) {
            for (int limit : {1, 3, 1000})
                KS_FUZZ_CHECK(table.query(needle, limit) == table.queryByWalk(needle, limit));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    FileNameTable table;
    QString error;
    if (!FileIndexCodec::decode(bytes, &table, &error)) {
        KS_FUZZ_CHECK(table.isEmpty());
        KS_FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    checkQueries(table);
    const QByteArray encoded = FileIndexCodec::encode(table);
    FileNameTable again;
    KS_FUZZ_CHECK(FileIndexCodec::decode(encoded, &again, &error));
    KS_FUZZ_CHECK(sameTable(table, again));
    // The encoder's own spelling is stable.
    KS_FUZZ_CHECK(FileIndexCodec::encode(again) == encoded);
    return 0;
}
