#include "PpmImage.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsPpmSpace(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

class cHeaderReader {
public:
    cHeaderReader(const uint8_t* data, size_t size) : pData(data), nSize(size) {}

    // White space and comments before a number; a comment runs to the end of its line.
    void SkipSpaceAndComments()
    {
        while (nPos < nSize) {
            if (IsPpmSpace(pData[nPos])) {
                ++nPos;
            } else if (pData[nPos] == '#') {
                while (nPos < nSize && pData[nPos] != '\n' && pData[nPos] != '\r')
                    ++nPos;
            } else {
                return;
            }
        }
    }

    // A decimal number from 1 to limit; false for anything else.
    bool ReadNumber(int limit, int& value)
    {
        SkipSpaceAndComments();
        int64_t number = 0;
        size_t digits = 0;
        while (nPos < nSize && pData[nPos] >= '0' && pData[nPos] <= '9') {
            number = number * 10 + (pData[nPos] - '0');
            if (number > limit)
                return false;
            ++nPos;
            ++digits;
        }
        if (digits == 0 || number < 1)
            return false;
        value = static_cast<int>(number);
        return true;
    }

    bool ReadMagic()
    {
        if (nSize < 2 || pData[0] != 'P' || pData[1] != '6')
            return false;
        nPos = 2;
        return true;
    }

    // Exactly one white-space byte separates the header from the samples.
    bool EndHeader()
    {
        if (nPos >= nSize || !IsPpmSpace(pData[nPos]))
            return false;
        ++nPos;
        return true;
    }

    size_t Position() const { return nPos; }

private:
    const uint8_t* pData;
    size_t nSize;
    size_t nPos = 0;
};

}  // namespace

bool DecodePpm(const uint8_t* data, size_t size, PpmImage& image)
{
    cHeaderReader header(data, size);
    int width = 0;
    int height = 0;
    int maxValue = 0;
    if (!header.ReadMagic() || !header.ReadNumber(kMaxPpmSide, width) ||
        !header.ReadNumber(kMaxPpmSide, height) || !header.ReadNumber(65535, maxValue) ||
        maxValue != 255 || !header.EndHeader())
        return false;

    const size_t sampleBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    if (size - header.Position() < sampleBytes)
        return false;
    image.width = width;
    image.height = height;
    image.rgb.assign(data + header.Position(), data + header.Position() + sampleBytes);
    return true;
}

bool ReadPpmFile(const std::string& path, PpmImage& image)
{
    // Only a regular file of bounded size is read, so that a device or a FIFO
    // named by mistake can neither stall nor exhaust the reader. Opening
    // without blocking keeps a FIFO from holding up the open itself.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
              static_cast<uint64_t>(info.st_size) <= kMaxPpmFileBytes;
    std::vector<uint8_t> bytes;
    size_t got = 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(info.st_size));
        while (got < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
    }
    close(fd);
    return ok && DecodePpm(bytes.data(), got, image);
}
