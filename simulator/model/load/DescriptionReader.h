// cDescriptionReader - positional reading of a simulation description file
// held in memory: lines ended by "\n", "\r\n" or a lone "\r", counts read as
// words, and the raw bytes that follow the text part.
#ifndef OLVEN_SIMULATOR_DESCRIPTIONREADER_H
#define OLVEN_SIMULATOR_DESCRIPTIONREADER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class cDescriptionReader {
public:
    explicit cDescriptionReader(std::vector<uint8_t> bytes);

    // The bytes up to the next line end, which is consumed; empty at the end.
    std::string ReadLine();

    // Skips blanks, tabs and line ends, reads the word up to the next one,
    // consumes that one terminator and converts the word as an integer; 0 at
    // the end or for an empty word.
    int32_t ReadCount();

    bool AtEnd() const { return nPos >= pBytes.size(); }
    size_t Remaining() const { return pBytes.size() - nPos; }

    // The next `count` bytes (count <= Remaining()).
    const uint8_t* Take(size_t count);

private:
    // Consumes a line end at the current position, if there is one.
    void SkipLineEnd();

    std::vector<uint8_t> pBytes;
    size_t nPos = 0;
};

#endif
