#include "BinaryCode.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>

#include <wx/strconv.h>
#include <wx/string.h>

#include "Reporter.h"

namespace {

bool IsExistingFile(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The core promises a stride no larger than the buffer it encodes into.
int32_t UsableStride(const cCoreInterface& core, const cSourceLine& location)
{
    const int32_t stride = core.GetSoftICWStride();
    if (stride <= 0 || stride > CORE_ENCODE_BUFFER_SIZE)
        ReportMessage(ERROR,
                      "Simulation core reports an unusable instruction size: " + std::to_string(stride) +
                          " bytes (1 to " + std::to_string(CORE_ENCODE_BUFFER_SIZE) + " can be encoded)",
                      location);
    return stride;
}

} // namespace

std::string CorePath(const std::string& coreName)
{
    return IsExistingFile(coreName) ? coreName : gProgramDirectory + "cores/" + coreName;
}

const cCoreInterface& BindCore(const std::string& path, const cSourceLine& location)
{
    // A path without a folder would send the loader along the system's
    // library path instead of to the file in the current folder.
    const std::string loaded = path.find('/') == std::string::npos ? "./" + path : path;
    // Never deleted: the core stays loaded until the process ends, also
    // through the exit of an ERROR. A later call (tests compile several
    // scripts in one process) replaces the previous binding.
    static cCoreInterface* binding = nullptr;
    delete binding;
    binding = new cCoreInterface(wxString(loaded.c_str(), *wxConvFileName));
    if (!binding->bOk) ReportMessage(ERROR, "Could not load/find simulation core: " + path, location);
    return *binding;
}

void EncodeBinaryCode(const cCoreInterface& core, const cInstructionList& instructions,
                      const cSourceLine& location, const BinaryPieceSink& sink)
{
    constexpr size_t kPieceSize = 1 << 18;
    const int32_t stride = UsableStride(core, location);
    const size_t perPiece = std::max<size_t>(1, kPieceSize / static_cast<size_t>(stride));
    std::vector<uint8_t> piece;
    std::array<uint8_t, CORE_ENCODE_BUFFER_SIZE> encoding{};

    for (size_t first = 0; first < instructions.size(); first += perPiece) {
        const size_t count = std::min(perPiece, instructions.size() - first);
        piece.assign(count * static_cast<size_t>(stride), 0);
        size_t offset = 0;
        for (size_t i = first; i < first + count; ++i) {
            int32_t length = 0;
            const cInstruction instruction = instructions[i];
            core.CreateSoftwareICW(encoding.data(), &length, reinterpret_cast<const CoreInstruction*>(&instruction));
            // Whatever length the core claims, never more than the stride.
            const int32_t copied = std::clamp(length, 0, stride);
            std::copy_n(encoding.begin(), copied, piece.begin() + static_cast<std::ptrdiff_t>(offset));
            offset += static_cast<size_t>(stride);
        }
        // The block's length is count x stride: the core must still agree
        // before any of its encodings is handed on.
        if (UsableStride(core, location) != stride)
            ReportMessage(ERROR, "Simulation core changed its instruction size while encoding", location);
        sink(piece);
    }
    if (instructions.empty() && UsableStride(core, location) != stride)
        ReportMessage(ERROR, "Simulation core changed its instruction size while encoding", location);
}
