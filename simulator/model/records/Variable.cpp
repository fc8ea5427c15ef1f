/*
 * Keeps the variable's name as its own copy, released with delete[]. The name starts as empty
 * text, so the core and IsShownInGrid always have a readable string.
 */
#include "Variable.h"

#include "OwnedText.h"

#include <cstring>

cVariable::cVariable() : name(CopyText(std::string()))
{
}

cVariable::~cVariable()
{
    delete[] name;
}

void cVariable::SetName(const std::string& text)
{
    char* copy = CopyText(text);
    delete[] name;
    name = copy;
}

std::string cVariable::GetName() const
{
    return name;
}

bool cVariable::IsShownInGrid() const
{
    size_t length = std::strlen(name);
    // An empty name is shown in the grid.
    return length == 0 || name[length - 1] != '^';
}
