// Reading one source file into line records.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "SourceGathering.h"

namespace {

class cReadOnlyFile {
public:
    // Without blocking: a FIFO that no program writes to must be refused,
    // not waited on.
    explicit cReadOnlyFile(const std::string& path) : descriptor_(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
    }
    cReadOnlyFile(const cReadOnlyFile&) = delete;
    cReadOnlyFile& operator=(const cReadOnlyFile&) = delete;
    ~cReadOnlyFile()
    {
        if (descriptor_ >= 0) close(descriptor_);
    }

    // Only a regular file has an end: a device such as /dev/zero, a FIFO or
    // a folder would be read forever, block or fail.
    bool IsRegular() const
    {
        struct stat status {};
        return descriptor_ >= 0 && fstat(descriptor_, &status) == 0 && S_ISREG(status.st_mode);
    }

    // Bytes read into `buffer`; 0 at the end, -1 on an error.
    ssize_t Read(char* buffer, size_t size) const
    {
        ssize_t got;
        do {
            got = read(descriptor_, buffer, size);
        } while (got < 0 && errno == EINTR);
        return got;
    }

private:
    int descriptor_;
};

void InsertLine(std::string_view text, const cSharedText& file, int32_t number, SourceLinePosition position)
{
    cSourceLine& line = *gSourceLines.emplace(position);
    line.text = text;
    line.file = file;
    line.line = number;
}

} // namespace

bool ReadFileBytes(const std::string& path, std::string& bytes,
                   const std::function<void(std::string_view)>& beforeKeeping)
{
    // The path ends at a NUL byte for the system, which would open another
    // file than the one named.
    if (path.find('\0') != std::string::npos) return false;
    const cReadOnlyFile file(path);
    if (!file.IsRegular()) return false;
    char buffer[65536];
    ssize_t got;
    while ((got = file.Read(buffer, sizeof buffer)) > 0) {
        const std::string_view piece(buffer, static_cast<size_t>(got));
        if (beforeKeeping) beforeKeeping(piece);
        bytes.append(piece);
    }
    return got == 0;
}

void InsertSourceText(std::string_view bytes, const cSharedText& sharedFile, SourceLinePosition position)
{
    // Only the line feed ends a line: a carriage return before it stays part
    // of the text, and the text after the last line feed is one more line,
    // even when it is empty.
    int32_t number = 0;
    size_t start = 0;
    for (size_t end = bytes.find('\n'); end != std::string_view::npos; end = bytes.find('\n', start)) {
        InsertLine(bytes.substr(start, end - start), sharedFile, number++, position);
        start = end + 1;
    }
    InsertLine(bytes.substr(start), sharedFile, number, position);
}

int ReadSourceFile(const std::string& path, SourceLinePosition position)
{
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) return -1;
    InsertSourceText(bytes, path, position);
    return 0;
}
