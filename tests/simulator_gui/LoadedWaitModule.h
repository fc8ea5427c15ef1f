// The waiting test plug-in (WaitModule.h) as the core has loaded it, for the
// tests to watch and steer it.
#ifndef OLVEN_TESTS_SIMULATOR_GUI_LOADEDWAITMODULE_H
#define OLVEN_TESTS_SIMULATOR_GUI_LOADEDWAITMODULE_H

#include "WaitModule.h"

#include <dlfcn.h>

#include <string>

// r = 1, then the module call with the operation, then r = 2.
inline std::string WaitingScript(WaitOperation operation)
{
    // r is 1 before the call and 2 after, so r shows whether the module call has returned;
    // kWaitUntilReleased, for instance, gives module(r, 0, 1).
    return std::string("!import('") + WAIT_MODULE_PATH + "')\nr = 1\nmodule(r, 0, " +
           std::to_string(static_cast<int>(operation)) + ")\nr = 2\nend\n";
}

class cLoadedWaitModule {
public:
    // RTLD_NOLOAD gives a handle only when the module is already loaded in the process and never
    // loads it here; the handle holds a reference that the destructor drops.
    cLoadedWaitModule() : handle(dlopen(WAIT_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD)) {}
    ~cLoadedWaitModule()
    {
        if (handle != nullptr) {
            dlclose(handle);
        }
    }
    // A copy would drop that reference twice.
    cLoadedWaitModule(const cLoadedWaitModule&) = delete;
    cLoadedWaitModule& operator=(const cLoadedWaitModule&) = delete;

    bool IsLoaded() const { return handle != nullptr; }
    int Waiting() const { return Find<WaitModuleWaitingProc>("WaitModule_Waiting")(); }
    int Holding() const { return Find<WaitModuleWaitingProc>("WaitModule_Holding")(); }
    void Release() const { Find<WaitModuleReleaseProc>("WaitModule_Release")(); }
    void Let() const { Find<WaitModuleReleaseProc>("WaitModule_Let")(); }
    int ThreadStops() const { return Find<WaitModuleThreadStopsProc>("WaitModule_ThreadStops")(); }
    bool AwaitThreadStops(int count, int timeoutMs) const
    {
        return Find<WaitModuleAwaitThreadStopsProc>("WaitModule_AwaitThreadStops")(count, timeoutMs);
    }

private:
    template <typename Proc>
    Proc Find(const char* name) const
    {
        // Each call looks its entry point up again by exported name and casts it to the matching
        // type from WaitModule.h.
        return reinterpret_cast<Proc>(dlsym(handle, name));
    }

    void* handle;
};

#endif
