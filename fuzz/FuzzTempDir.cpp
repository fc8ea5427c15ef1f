#include "FuzzTempDir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

class cProcessFolder {
public:
    cProcessFolder() : nOwner(getpid())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "olven-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        sPath = pattern + "/";
    }
    ~cProcessFolder()
    {
        if (getpid() != nOwner) return;
        std::error_code ignored;
        std::filesystem::remove_all(sPath, ignored);
    }
    const std::string& Path() const { return sPath; }

private:
    pid_t nOwner;
    std::string sPath;
};

} // namespace

const std::string& FuzzTempDir()
{
    static cProcessFolder folder;
    return folder.Path();
}

std::string WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = FuzzTempDir() + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0)
        std::abort();
    return path;
}
