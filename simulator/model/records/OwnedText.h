// Text fields that cross to the core are one pointer to NUL-terminated 8-bit
// text owned by the record; these copies are released with delete[].
#ifndef OLVEN_SIMULATOR_ARRAY_OWNEDTEXT_H
#define OLVEN_SIMULATOR_ARRAY_OWNEDTEXT_H

#include <cstring>
#include <string>

inline char* CopyText(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

#endif
