#include "CaptureLibrary.h"

#include <climits>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

EscapiEntryPoints gEscapi{};

namespace {

const char kLibraryName[] = "escapi.so";

// The folder of the host program, with a trailing '/'; empty if unknown.
std::string ProgramDirectory()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return std::string();
    const std::string exe(path, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

// As on the original platform, the host program's folder comes before the
// system's search (which, unlike there, would not look in it by itself).
void* OpenLibrary()
{
    const std::string directory = ProgramDirectory();
    if (!directory.empty())
        if (void* handle = dlopen((directory + kLibraryName).c_str(), RTLD_NOW | RTLD_LOCAL))
            return handle;
    return dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
}

template <typename Proc>
bool Bind(void* library, const char* name, Proc& proc)
{
    proc = reinterpret_cast<Proc>(dlsym(library, name));
    return proc != nullptr;
}

}  // namespace

int LoadCaptureLibrary()
{
    // The handle is deliberately never closed: the capture set up through it
    // outlives every open and close of the plug-in.
    void* library = OpenLibrary();
    if (!library)
        return 0;
    EscapiEntryPoints& e = gEscapi;
    const bool bound = Bind(library, "countCaptureDevices", e.countCaptureDevices) &
                       Bind(library, "initCapture", e.initCapture) &
                       Bind(library, "deinitCapture", e.deinitCapture) &
                       Bind(library, "doCapture", e.doCapture) &
                       Bind(library, "isCaptureDone", e.isCaptureDone) &
                       Bind(library, "initCOM", e.initCOM) &
                       Bind(library, "getCaptureDeviceName", e.getCaptureDeviceName) &
                       Bind(library, "ESCAPIDLLVersion", e.ESCAPIDLLVersion);
    if (!bound || e.ESCAPIDLLVersion() != ESCAPI_VERSION)
        return 0;
    e.initCOM();
    return e.countCaptureDevices();
}
