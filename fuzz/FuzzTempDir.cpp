#include "FuzzTempDir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// Makes a fresh folder in `base`; empty when it cannot.
std::string MakeFolderIn(const std::filesystem::path& base)
{
    std::string pattern = (base / "olven-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern + "/";
}

// The folder lives in memory where the system has a place for it: a target
// writes every input to a file there, and the compiler its description file
// next to it, and on a disk creating and truncating those files costs
// several times the run itself.
std::string MakeProcessFolder()
{
    std::string path = MakeFolderIn("/dev/shm");
    if (path.empty()) path = MakeFolderIn(std::filesystem::temp_directory_path());
    if (path.empty()) std::abort();
    return path;
}

class cProcessFolder {
public:
    cProcessFolder() : nOwner(getpid()), sPath(MakeProcessFolder()) {}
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
