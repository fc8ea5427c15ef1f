// The compiler's in-process entry on any script held in memory: phases 1
// to 3 and the text of the description file, without a core and without
// reading include files. Much faster than the forked whole compilation of
// compiler_script, so it reaches deeper into the front end.
#include "ScriptText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const cScriptTextResult result =
        CompileScriptText(std::string_view(reinterpret_cast<const char*>(data), size), false);
    if (result.compiled != !result.description.empty()) std::abort();
    return 0;
}
