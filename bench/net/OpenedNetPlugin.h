// olven2qnet loaded from the plug-ins folder and opened, as a simulation
// core does, for the programs here to call its operations.
#ifndef OLVEN_BENCH_NET_OPENEDNETPLUGIN_H
#define OLVEN_BENCH_NET_OPENEDNETPLUGIN_H

#include <dlfcn.h>

// Operation numbers passed as the first argument to Olven_Do.
enum NetOp { kConnect = 0, kSendFrame = 2, kSendValue = 3, kReceiveFrame = 4, kReceiveValue = 5 };

class OpenedNetPlugin {
 public:
  bool Load() {
    // RTLD_NOW resolves all the library's symbols at load time, so an unresolved one makes dlopen
    // fail here.
    void* library = ::dlopen(OLVEN_PLUGINS_DIR "/olven2qnet.so", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    auto open = reinterpret_cast<int (*)()>(::dlsym(library, "Olven_Open"));
    do_ = reinterpret_cast<DoProc>(::dlsym(library, "Olven_Do"));
    stopThreadRun_ = reinterpret_cast<void (*)()>(::dlsym(library, "Olven_StopThreadRun"));
    // Returns true only when all three entry points were found and Olven_Open returned 0.
    return open != nullptr && do_ != nullptr && stopThreadRun_ != nullptr && open() == 0;
  }
  void Do(int operation, const void* a1, const void* a2 = nullptr, const void* a3 = nullptr,
          const void* a4 = nullptr) {
    // Olven_Do takes non-const pointers. Trailing arguments that an operation leaves unused are
    // passed as null.
    do_(operation, const_cast<void*>(a1), const_cast<void*>(a2), const_cast<void*>(a3), const_cast<void*>(a4));
  }
  void StopThreadRun() { stopThreadRun_(); }

 private:
  using DoProc = int (*)(int, void*, void*, void*, void*);
  DoProc do_ = nullptr;
  void (*stopThreadRun_)() = nullptr;
};

#endif
