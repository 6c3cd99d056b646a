// The adjustment record a host keeps beside an edit: its JSON and the keyed
// archive inside it.
#include "extension/adjustment_record.h"
#include "scratch_file.h"

// Seeds the corpus with a record for a sample path, both as JSON and as its bare archive.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const AdjustmentData record = AdjustmentRecord::forPath(QStringLiteral("/home/anna/Pictures/harbour.jpg"));
    writeSeed(QStringLiteral("record.json"), AdjustmentRecord::toJson(record));
    writeSeed(QStringLiteral("archive"), record.data);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto record = AdjustmentRecord::fromJson(bytes)) {
        const auto again = AdjustmentRecord::fromJson(AdjustmentRecord::toJson(*record));
        // Any JSON accepted must read back from its own rewrite with the same data and format
        // identifier.
        if (!again || again->data != record->data || again->formatIdentifier != record->formatIdentifier) __builtin_trap();
        AdjustmentRecord::archivedPath(record->data);
    }
    // The raw bytes are also tried as an archive; a path taken from it must survive being archived
    // again.
    if (const auto path = AdjustmentRecord::archivedPath(bytes))
        if (AdjustmentRecord::archivedPath(AdjustmentRecord::forPath(*path).data) != path) __builtin_trap();
    return 0;
}
