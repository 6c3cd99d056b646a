#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

// A file in a private folder (in memory where the system offers /dev/shm)
// holding the fuzzer's bytes, for code that reads files by path.
class ScratchFile {
public:
    explicit ScratchFile(const QString& name);
    ~ScratchFile();
    const QString& path() const { return path_; }
    QString sibling(const QString& name) const;
    void write(const uint8_t* data, size_t size) const;

private:
    QString folder_;
    QString path_;
};

// Writes `bytes` as a seed named `name` when TONAVEX_FUZZ_SEEDS names a folder
// (the corpus script runs the targets once for that).
void writeSeed(const QString& name, const QByteArray& bytes);
