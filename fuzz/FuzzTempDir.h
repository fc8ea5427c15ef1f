// A private folder for the fuzz targets that need their input in a file or
// a socket in the file system. It lives as long as the process and is
// removed at its end, but only by the process that made it, not by a forked
// child.
#ifndef OLVEN_FUZZ_FUZZTEMPDIR_H
#define OLVEN_FUZZ_FUZZTEMPDIR_H

#include <cstddef>
#include <cstdint>
#include <string>

// The folder, with a trailing "/".
const std::string& FuzzTempDir();

// Writes the bytes to the file `name` in the folder and returns its path.
std::string WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size);

#endif
