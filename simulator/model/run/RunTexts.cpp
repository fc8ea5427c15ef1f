/*
 * Builds the text of the runtime-error box.
 */
#include "RunTexts.h"

#include <cstdio>

const char kRuntimeErrorCaption[] = "RUNTIME ERROR!";

std::string RuntimeErrorText(int32_t pc, bool macroError)
{
    // The longer format with any int fits well within 160 bytes; snprintf would truncate rather
    // than overflow.
    char text[160];
    std::snprintf(text, sizeof text,
                  macroError ? "Cannot Find Resource! - Macro Error! Line: %d\n"
                               "A resource has been accessed that does not exist."
                             : "Cannot Find Resource! - Line: %d\n"
                               "A resource has been accessed that does not exist.",
                  static_cast<int>(pc));
    return text;
}
