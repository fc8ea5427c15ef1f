// cVariable - one simulation variable: a float the core writes in place and
// the name it owns (layout checked in ContractLayout.cpp).
#ifndef OLVEN_SIMULATOR_ARRAY_VARIABLE_H
#define OLVEN_SIMULATOR_ARRAY_VARIABLE_H

#include <string>

class cVariable {
public:
    cVariable();
    ~cVariable();

    cVariable(const cVariable&) = delete;
    cVariable& operator=(const cVariable&) = delete;

    void SetName(const std::string& text);
    std::string GetName() const;

    // Macro-local names that kept their trailing "^" get no row in the
    // variable grid; every other variable gets the next row.
    bool IsShownInGrid() const;

    float value = 0.0f;
    char* name = nullptr;
};

#endif
