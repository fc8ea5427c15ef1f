/*
 * Creates, replaces and frees the caption texts of cIOBlock, and checks at compile time that its
 * layout and slider count match CoreIOBlock.
 */
#include "IOBlock.h"

#include "OwnedText.h"

#include "OlvenCore.h"

#include <cstddef>

static_assert(sizeof(cIOBlock) == sizeof(CoreIOBlock), "cIOBlock size");
static_assert(offsetof(cIOBlock, value) == offsetof(CoreIOBlock, value), "cIOBlock value");
static_assert(offsetof(cIOBlock, label) == offsetof(CoreIOBlock, label), "cIOBlock label");
static_assert(offsetof(cIOBlock, reserved) == offsetof(CoreIOBlock, reserved), "cIOBlock reserved");
static_assert(cIOBlock::kSliders == CORE_SLIDER_COUNT, "slider count");

cIOBlock::cIOBlock()
{
    // Each caption starts as its own empty text, so the destructor can delete[] every entry.
    for (char*& text : label) {
        text = CopyText(std::string());
    }
}

cIOBlock::~cIOBlock()
{
    for (char* text : label) {
        delete[] text;
    }
}

void cIOBlock::SetLabel(int i, const std::string& text)
{
    // The copy is made before the old text is freed, so a throwing allocation leaves caption i as
    // it was.
    char* copy = CopyText(text);
    delete[] label[i];
    label[i] = copy;
}
