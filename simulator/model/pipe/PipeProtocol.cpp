/*
 * Decodes a fixed-size request and answers it from a variable list: IsVariableRequest checks the
 * command word, RequestedName extracts the trimmed name, and LookupVariable scans the list while
 * the caller holds the lock. Each field is read only up to its NUL or its end, so unterminated
 * bytes never run past the struct.
 */
#include "PipeProtocol.h"

#include "Simulation.h"
#include "Variable.h"

#include <algorithm>
#include <cstring>

namespace {

// The bytes of a field up to its NUL, never past the field's end.
std::string FieldText(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

bool IsTrimmedSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The core writes values on the run thread without the lock; one atomic
// 32-bit load keeps the copy whole.
float LoadValue(const cVariable& variable)
{
    float value;
    __atomic_load(&variable.value, &value, __ATOMIC_RELAXED);
    return value;
}

} // namespace

bool IsVariableRequest(const cPipeRequest& request)
{
    return FieldText(request.command, sizeof request.command) == "var";
}

std::string RequestedName(const cPipeRequest& request)
{
    std::string name = FieldText(request.name, sizeof request.name);
    size_t first = 0;
    size_t end = name.size();
    while (first < end && IsTrimmedSpace(name[first])) {
        ++first;
    }
    while (end > first && IsTrimmedSpace(name[end - 1])) {
        --end;
    }
    return name.substr(first, end - first);
}

cPipeAnswer LookupVariable(const std::vector<cVariable*>& variables, int32_t count, const std::string& name)
{
    // A negative count searches nothing, and a count beyond the list is cut to its size: a count
    // of 5 with 3 pointers searches 3.
    size_t searched = std::min(variables.size(), static_cast<size_t>(std::max(count, 0)));
    size_t chosen = 0;
    cPipeAnswer answer;
    for (size_t i = 0; i < searched; ++i) {
        const cVariable* variable = variables[i];
        // Entries without a name are skipped, and the scan goes on after a match, so among
        // duplicates the highest index is kept.
        if (variable->name != nullptr && name == variable->name) {
            answer.bFound = true;
            chosen = i;
        }
    }
    if (searched > 0) {
        answer.value = LoadValue(*variables[chosen]);
    }
    return answer;
}

cPipeAnswer LookupVariable(const cSimulation* simulation, const std::string& name)
{
    if (simulation == nullptr) {
        return cPipeAnswer();
    }
    return LookupVariable(simulation->pVariables, simulation->nVariables, name);
}
