// Loading a run-time library that ships in the folder of the host program,
// shared by the plug-ins that bind an outside library by entry-point name.
#ifndef OLVEN_PLUGINS_LIBRARYBESIDEPROGRAM_H
#define OLVEN_PLUGINS_LIBRARYBESIDEPROGRAM_H

#include <climits>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

// The folder of the host program, with a trailing '/'; empty if unknown.
inline std::string HostProgramDirectory()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return std::string();
    const std::string exe(path, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

// The host program's folder comes first, then the system's ordinary search
// of shared libraries, which does not look in that folder by itself.
// Null when neither finds the library.
inline void* OpenLibraryBesideProgram(const char* fileName)
{
    const std::string directory = HostProgramDirectory();
    if (!directory.empty())
        if (void* handle = dlopen((directory + fileName).c_str(), RTLD_NOW | RTLD_LOCAL))
            return handle;
    return dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
}

// Binds one entry point by name; false (and a null proc) when it is missing.
template <typename Proc>
bool BindEntryPoint(void* library, const char* name, Proc& proc)
{
    proc = reinterpret_cast<Proc>(dlsym(library, name));
    return proc != nullptr;
}

#endif
