#pragma once
// Sequential reads from a file or from memory, for the WAV reader: every
// length a file claims is checked against what the source really holds
// before anything is skipped or allocated.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class ByteSource {
public:
    virtual ~ByteSource() = default;

    // Copies up to `count` bytes and moves past them; fewer at the end or
    // on an error (ErrorNumber() then tells which).
    std::size_t Read(void* out, std::size_t count);
    // Moves `count` bytes on; false, without moving, past the end.
    bool Skip(std::uint64_t count);
    std::uint64_t Remaining() const { return size - position; }
    // The errno of a failed read, 0 when there was none.
    int ErrorNumber() const { return errorNumber; }

protected:
    explicit ByteSource(std::uint64_t size) : size(size) { }
    // Reads at an absolute offset below `size`; the count read, or -1 with
    // errno set.
    virtual long long ReadAt(std::uint64_t offset, void* out, std::size_t count) = 0;

private:
    std::uint64_t size;
    std::uint64_t position = 0;
    int errorNumber = 0;
};

class MemoryByteSource final : public ByteSource {
public:
    MemoryByteSource(const std::uint8_t* data, std::size_t size) : ByteSource(size), data(data) { }

private:
    long long ReadAt(std::uint64_t offset, void* out, std::size_t count) override;
    const std::uint8_t* data;
};

class FileByteSource final : public ByteSource {
public:
    // The regular file at `path`, or null with `error` set to the errno of
    // the failure (EISDIR for a folder).
    static std::unique_ptr<FileByteSource> Open(const std::string& path, int& error);
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

private:
    FileByteSource(int fd, std::uint64_t size) : ByteSource(size), fd(fd) { }
    long long ReadAt(std::uint64_t offset, void* out, std::size_t count) override;
    int fd;
};
