#include "MemoryAccount.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Records.h"
#include "Reporter.h"

std::atomic<size_t> gMemoryHeld{0};
std::atomic<size_t> gMemoryCap{kMemoryCapBytes};

namespace {

std::atomic<bool> gCapRefused{false};

// The pages the program occupies before it allocates anything of its own:
// its code, its libraries' code and data, its stack.
size_t ResidentBytes()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    unsigned long long sizePages = 0;
    unsigned long long residentPages = 0;
    const bool read = std::fscanf(statm, "%llu %llu", &sizePages, &residentPages) == 2;
    std::fclose(statm);
    const long pageBytes = sysconf(_SC_PAGESIZE);
    return read && pageBytes > 0 ? static_cast<size_t>(residentPages) * static_cast<size_t>(pageBytes) : 0;
}

void ApplyMemoryCapSetting()
{
    const char* setting = std::getenv(kMemoryCapVariable);
    if (setting == nullptr) return;
    char* end = nullptr;
    errno = 0;
    const unsigned long long mebibytes = std::strtoull(setting, &end, 10);
    if (end == setting || *end != '\0' || errno != 0 || mebibytes > (kMemoryCapBytes >> 20)) return;
    gMemoryCap.store(static_cast<size_t>(mebibytes) << 20, std::memory_order_relaxed);
}

} // namespace

void OpenMemoryAccount()
{
    ApplyMemoryCapSetting();
    // The few blocks allocated before this are counted twice, as blocks and
    // in the pages that hold them: a few kilobytes, on the side of the cap.
    gMemoryHeld.fetch_add(ResidentBytes(), std::memory_order_relaxed);
}

bool AcceptBeyondCap(size_t bytes)
{
    if (gCapRefused.exchange(true, std::memory_order_relaxed)) return true;
    ReleaseMemory(bytes);
    return false;
}

void ReportMemoryCapReached()
{
    // Only the location is copied: the line's own text may be large.
    cSourceLine where;
    where.line = -1;
    if (gCurrentLine != gSourceLines.end()) {
        where.file = gCurrentLine->file;
        where.line = gCurrentLine->line;
    } else {
        where.file = gSourceName;
    }
    ReportMessage(ERROR,
                  "Out of memory: the compilation would hold more than " +
                      std::to_string(gMemoryCap.load(std::memory_order_relaxed) >> 20) + " MiB.",
                  where);
}
