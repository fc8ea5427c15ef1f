// Loads plugins/olven2qnet.so the way a simulation core does and calls its
// entry points by name.
#ifndef OLVEN_TESTS_NET_PLUGINUNDERTEST_H
#define OLVEN_TESTS_NET_PLUGINUNDERTEST_H

#include <chrono>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Loads the plug-in once per instance and resolves its entry points. A failed load or lookup
// records a nonfatal test failure and leaves the pointer null.
class PluginUnderTest {
 public:
  using OpenProc = int (*)();
  using DoProc = int (*)(int, void*, void*, void*, void*);
  using VoidProc = void (*)();

  PluginUnderTest() {
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here and not mid-test;
    // RTLD_LOCAL keeps the plug-in's symbols from resolving those of libraries loaded later.
    handle_ = ::dlopen(OLVEN_PLUGINS_DIR "/olven2qnet.so", RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
      ADD_FAILURE() << "cannot load the plug-in: " << ::dlerror();
      return;
    }
    open_ = Find<OpenProc>("Olven_Open");
    close_ = Find<OpenProc>("Olven_Close");
    do_ = Find<DoProc>("Olven_Do");
    // The order of these names fixes the indices 0 to 3 that StartSimRun through StopThreadRun
    // use.
    for (const char* name : {"Olven_StartSimRun", "Olven_StopSimRun", "Olven_StartThreadRun", "Olven_StopThreadRun"})
      runHooks_.push_back(Find<VoidProc>(name));
  }
  // The plug-in stays loaded, as it would in a core: its state lives on.

  int Open() { return open_(); }
  int Close() { return close_(); }
  // Casts away const because the entry point takes void*; unused arguments pass as null.
  int Do(int operation, const void* a1 = nullptr, const void* a2 = nullptr, const void* a3 = nullptr,
         const void* a4 = nullptr) {
    return do_(operation, const_cast<void*>(a1), const_cast<void*>(a2), const_cast<void*>(a3),
               const_cast<void*>(a4));
  }
  void RunHooks() {
    // Calls the hooks in the order start sim, stop sim, start thread, stop thread.
    for (VoidProc hook : runHooks_) hook();
  }
  void StartSimRun() { runHooks_[0](); }
  void StopSimRun() { runHooks_[1](); }
  void StartThreadRun() { runHooks_[2](); }
  void StopThreadRun() { runHooks_[3](); }

 private:
  template <typename Proc>
  Proc Find(const char* name) {
    auto proc = reinterpret_cast<Proc>(::dlsym(handle_, name));
    // Names the missing entry point in the failure and returns null.
    EXPECT_NE(proc, nullptr) << name;
    return proc;
  }

  void* handle_ = nullptr;
  OpenProc open_ = nullptr;
  OpenProc close_ = nullptr;
  DoProc do_ = nullptr;
  std::vector<VoidProc> runHooks_;
};

// The operation codes of Olven_Do.
enum { kConnect = 0, kPoll = 1, kSendFrame = 2, kSendValue = 3, kReceiveFrame = 4, kReceiveValue = 5, kNone = 6 };

// Width and height go in as little-endian 32-bit words, then the cells' float bytes in host order;
// width 3 gives 03 00 00 00, and two cells make 16 bytes in all.
inline std::vector<std::uint8_t> FrameBytes(std::int32_t width, std::int32_t height, const std::vector<float>& cells) {
  std::vector<std::uint8_t> bytes(8 + 4 * cells.size());
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(width) >> (8 * i));
    bytes[4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(height) >> (8 * i));
  }
  if (!cells.empty()) std::memcpy(bytes.data() + 8, cells.data(), 4 * cells.size());
  return bytes;
}

inline std::chrono::milliseconds ElapsedSince(std::chrono::steady_clock::time_point start) {
  // The cast truncates toward zero, so 1.9 ms reads as 1.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

#endif
