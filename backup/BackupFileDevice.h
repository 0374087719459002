#pragma once

// A backup file on disk as the stream of its document: the hexadecimal
// digits decoded, every `<?xml version="2.6"?>` taken out, a piece at a time.
// However large the file, only a piece of it is in memory, so a backup of any
// size we can write is one we can read back.

#include "base/UniqueFd.h"

#include <QIODevice>
#include <string>
#include <string_view>

namespace cronsage {

class BackupFileDevice : public QIODevice {
public:
    BackupFileDevice() = default;
    ~BackupFileDevice() override = default;
    BackupFileDevice(const BackupFileDevice&) = delete;
    BackupFileDevice& operator=(const BackupFileDevice&) = delete;

    // Opens the file for reading. Returns "" or a description: a missing
    // file, a folder, a device or pipe (which could be read without end), a
    // read error, or a text that is neither XML (it holds ">" or "</") nor
    // complete hexadecimal digits. The file is read through once here to tell.
    std::string Open(std::string_view path);

    bool isSequential() const override { return true; }

    // A read error after opening (the disk failed half way); empty otherwise.
    const std::string& ReadError() const { return readError_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // Reads the next piece of the file into ready_; false at its end.
    bool Refill();
    // Moves what pending_ holds into ready_, without the declarations; the
    // last bytes stay while they may begin one that the next piece ends.
    void Filter(bool atEnd);

    UniqueFd fd_;
    bool hex_ = false;
    bool fileEnded_ = false;
    std::string raw_;     // the piece of the file read last
    std::string pending_; // document bytes not yet looked through
    std::string ready_;   // document bytes for the reader
    std::size_t readyAt_ = 0;
    std::string readError_;
};

} // namespace cronsage
