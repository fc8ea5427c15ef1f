/*
 * Keeps an entry that names an existing regular file; otherwise joins programDir, which must end
 * in a separator, with plugins/ and the entry.
 */
#include "ModulePath.h"

#include <filesystem>
#include <system_error>

std::string ResolveModulePath(const std::string& entry, const std::string& programDir)
{
    std::error_code error;
    if (!entry.empty() && std::filesystem::is_regular_file(entry, error)) {
        return entry;
    }
    return programDir + "plugins/" + entry;
}
