#include "NetLibrary.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include "NetState.h"

namespace {

template <typename Proc>
void Bind(void* library, const char* name, Proc& proc) {
  proc = reinterpret_cast<Proc>(::dlsym(library, name));
}

}  // namespace

std::string HostProgramDirectory() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  const std::string executable(path, static_cast<std::size_t>(length));
  const std::size_t slash = executable.rfind('/');
  return slash == std::string::npos ? std::string() : executable.substr(0, slash + 1);
}

bool OpenNetworkLibrary(const char* fileName) {
  const std::string beside = HostProgramDirectory() + fileName;
  void* library = ::dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) library = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;

  NetState& state = Net();
  state.library = library;
  QClientBinding& q = state.qclient;
  Bind(library, "Connect", q.Connect);
  Bind(library, "PollNetwork", q.PollNetwork);
  Bind(library, "CheckForClient", q.CheckForClient);
  Bind(library, "ReadPacketFromClient", q.ReadPacketFromClient);
  Bind(library, "SendPacketTo", q.SendPacketTo);
  Bind(library, "ClearAllPackets", q.ClearAllPackets);
  Bind(library, "Disconnect", q.Disconnect);
  Bind(library, "CountClientPackets", q.CountClientPackets);
  Bind(library, "RequestDataFrom", q.RequestDataFrom);
  Bind(library, "GetNextRequest", q.GetNextRequest);
  return true;
}

bool CloseNetworkLibrary() { return true; }
