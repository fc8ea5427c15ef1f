// A temporary folder for tests and benchmarks that need script files on disk.
#ifndef OLVEN_TESTS_COMPILER_FRONT_TEMPDIR_H
#define OLVEN_TESTS_COMPILER_FRONT_TEMPDIR_H

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// A fresh folder below the system's temp folder, removed with everything in
// it when the object goes.
class cTempDir {
public:
    cTempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "olven-front-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~cTempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    cTempDir(const cTempDir&) = delete;
    cTempDir& operator=(const cTempDir&) = delete;

    // Absolute path of a file below the folder.
    std::string operator/(const std::string& relative) const { return (path_ / relative).string(); }
    // The folder itself with a trailing "/", as the program directory is held.
    std::string WithSlash() const { return path_.string() + "/"; }

    // Writes the bytes exactly (binary), creating folders on the way.
    std::string Write(const std::string& relative, const std::string& bytes) const
    {
        const std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out << bytes;
        return file.string();
    }

private:
    std::filesystem::path path_;
};

#endif
