// Looking up one entry point of a loaded library, failing the test when it is missing.
#ifndef OLVEN_TESTS_WEBCAM_BINDBYNAME_H
#define OLVEN_TESTS_WEBCAM_BINDBYNAME_H

#include <dlfcn.h>
#include <gtest/gtest.h>

template <typename Proc>
void BindByName(void* library, const char* name, Proc& proc)
{
    proc = reinterpret_cast<Proc>(dlsym(library, name));
    EXPECT_NE(proc, nullptr) << name;
}

// Loads a library by its path and keeps it for the rest of the test program.
inline void* LoadForTests(const char* path)
{
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        ADD_FAILURE() << dlerror();
    return library;
}

#endif
