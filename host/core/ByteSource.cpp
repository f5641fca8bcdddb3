/*
 * Reads forward through a file or a memory block with one position kept in the base class. Read
 * and Skip hold it within the size fixed at construction, so ReadAt is asked only for bytes in
 * that range. ReadAt may return fewer than asked, and Read loops for the rest.
 */
#include "ByteSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

std::size_t ByteSource::Read(void* out, std::size_t count)
{
    auto* bytes = static_cast<std::uint8_t*>(out);
    std::size_t done = 0;
    // With 30 bytes left, a request for 100 becomes 30 and is no error; the memory source's memcpy
    // relies on this limit.
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, Remaining()));
    while (done < count) {
        const long long got = ReadAt(position, bytes + done, count - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            errorNumber = got < 0 ? errno : EIO; // the file shrank under us
            break;
        }
        done += static_cast<std::size_t>(got);
        position += static_cast<std::uint64_t>(got);
    }
    return done;
}

bool ByteSource::Skip(std::uint64_t count)
{
    // Compared with the remainder, as position + count could wrap for a huge count.
    if (count > Remaining())
        return false;
    position += count;
    return true;
}

long long MemoryByteSource::ReadAt(std::uint64_t offset, void* out, std::size_t count)
{
    std::memcpy(out, data + offset, count);
    return static_cast<long long>(count);
}

std::unique_ptr<FileByteSource> FileByteSource::Open(const std::string& path, int& error)
{
    error = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    struct stat status { };
    // Asked of the open descriptor, so type and size belong to the very file that will be read.
    if (fstat(fd, &status) != 0)
        error = errno;
    else if (!S_ISREG(status.st_mode))
        error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    if (error != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileByteSource>(
        new FileByteSource(fd, static_cast<std::uint64_t>(status.st_size)));
}

FileByteSource::~FileByteSource()
{
    ::close(fd);
}

long long FileByteSource::ReadAt(std::uint64_t offset, void* out, std::size_t count)
{
    return ::pread(fd, out, count, static_cast<off_t>(offset));
}
