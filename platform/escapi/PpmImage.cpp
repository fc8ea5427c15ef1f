#include "PpmImage.h"

#include <algorithm>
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

    // "P6" and then white space or a comment: "P63" is another word.
    bool ReadMagic()
    {
        if (nSize < 3 || pData[0] != 'P' || pData[1] != '6' || !(IsPpmSpace(pData[2]) || pData[2] == '#'))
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

bool ParsePpmHeader(const uint8_t* data, size_t size, PpmHeader& header)
{
    cHeaderReader reader(data, size);
    PpmHeader parsed;
    if (!reader.ReadMagic() || !reader.ReadNumber(kMaxPpmSide, parsed.width) ||
        !reader.ReadNumber(kMaxPpmSide, parsed.height) || !reader.ReadNumber(65535, parsed.maxValue) ||
        !reader.EndHeader())
        return false;
    parsed.sampleStart = reader.Position();
    header = parsed;
    return true;
}

void ScalePpmSamples(const PpmHeader& header, const uint8_t* samples, size_t count, uint8_t* out)
{
    const uint32_t maxValue = static_cast<uint32_t>(header.maxValue);
    if (header.BytesPerSample() == 1) {
        for (size_t i = 0; i < count; ++i) {
            // A sample above the maximum is taken as the maximum.
            const uint32_t value = samples[i] < maxValue ? samples[i] : maxValue;
            out[i] = static_cast<uint8_t>((value * 255 + maxValue / 2) / maxValue);
        }
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        const uint32_t raw = uint32_t{samples[2 * i]} << 8 | samples[2 * i + 1];
        const uint32_t value = raw < maxValue ? raw : maxValue;
        out[i] = static_cast<uint8_t>((value * 255 + maxValue / 2) / maxValue);
    }
}

bool DecodePpm(const uint8_t* data, size_t size, PpmImage& image)
{
    PpmHeader header;
    if (!ParsePpmHeader(data, size, header) || size - header.sampleStart < header.SampleBytes())
        return false;
    image.width = header.width;
    image.height = header.height;
    image.rgb.resize(header.SampleCount());
    ScalePpmSamples(header, data + header.sampleStart, header.SampleCount(), image.rgb.data());
    return true;
}

namespace {

// A regular file of bounded size, opened without blocking so that a FIFO
// named by mistake can hold up neither the open nor the reads.
class cPpmFile {
public:
    explicit cPpmFile(const std::string& path) : nFd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        struct stat info {};
        bUsable = nFd >= 0 && fstat(nFd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
                  static_cast<uint64_t>(info.st_size) <= kMaxPpmFileBytes;
        nSize = bUsable ? static_cast<size_t>(info.st_size) : 0;
    }
    ~cPpmFile()
    {
        if (nFd >= 0)
            close(nFd);
    }
    cPpmFile(const cPpmFile&) = delete;
    cPpmFile& operator=(const cPpmFile&) = delete;

    // Reads the header; false when the file is unusable or its samples fall short.
    bool ReadHeader()
    {
        if (!bUsable)
            return false;
        vHead.resize(nSize < kMaxPpmHeaderBytes ? nSize : kMaxPpmHeaderBytes);
        vHead.resize(ReadUpTo(vHead.data(), vHead.size()));
        return ParsePpmHeader(vHead.data(), vHead.size(), mHeader) &&
               nSize - mHeader.sampleStart >= mHeader.SampleBytes();
    }

    // The samples after ReadHeader: those read with the header first, then
    // the rest in pieces, each scaled into the picture as it comes, so that
    // the file's bytes are never held whole beside the picture.
    bool ReadSamples(PpmImage& image)
    {
        const size_t perSample = mHeader.BytesPerSample();
        const size_t total = mHeader.SampleCount();
        image.width = mHeader.width;
        image.height = mHeader.height;
        image.rgb.resize(total);
        std::vector<uint8_t> piece(std::max<size_t>(size_t{1} << 20, kMaxPpmHeaderBytes));
        size_t held = std::min(vHead.size() - mHeader.sampleStart, mHeader.SampleBytes());
        std::copy_n(vHead.begin() + static_cast<std::ptrdiff_t>(mHeader.sampleStart), held, piece.begin());
        vHead = std::vector<uint8_t>();
        size_t done = 0;
        for (;;) {
            // A sample split between two pieces waits for its second byte.
            const size_t count = held / perSample;
            ScalePpmSamples(mHeader, piece.data(), count, image.rgb.data() + done);
            done += count;
            held -= count * perSample;
            std::copy_n(piece.begin() + static_cast<std::ptrdiff_t>(count * perSample), held, piece.begin());
            if (done == total)
                return true;
            const size_t wanted = std::min(piece.size() - held, (total - done) * perSample - held);
            const size_t got = ReadUpTo(piece.data() + held, wanted);
            if (got == 0)
                return false;
            held += got;
        }
    }

private:
    size_t ReadUpTo(uint8_t* into, size_t size)
    {
        size_t got = 0;
        while (got < size) {
            const ssize_t n = read(nFd, into + got, size - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        return got;
    }

    int nFd;
    bool bUsable = false;
    size_t nSize = 0;
    std::vector<uint8_t> vHead;
    PpmHeader mHeader;
};

}  // namespace

bool ProbePpmFile(const std::string& path)
{
    return cPpmFile(path).ReadHeader();
}

bool ReadPpmFile(const std::string& path, PpmImage& image)
{
    cPpmFile file(path);
    return file.ReadHeader() && file.ReadSamples(image);
}
