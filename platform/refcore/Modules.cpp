/*
 * Loads modules with dlopen, binds their seven entry points, and calls Olven_Open once each is
 * bound. Olven_Close is called when the list is replaced. executeModule turns a call's operands
 * into pointers and passes them to Olven_Do. A path that fails to load still takes its slot with a
 * null handle, so module numbers keep matching the positions of the linked paths, and every user
 * checks the handle first. callEveryModule runs one of the four run brackets on the loaded
 * modules.
 */
#include "Modules.h"

#include "Instructions.h"
#include "Operands.h"

#include <dlfcn.h>

#include <string>

namespace refcore {
namespace {

// A name without an extension gets the platform's one, as the simulator
// expects of module names.
std::string libraryPath(const char* path)
{
    std::string result(path);
    const std::size_t slash = result.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // Only the last path component is searched for a dot, so "lib/filter" becomes "lib/filter.so"
    // and "dir.v2/mod" becomes "dir.v2/mod.so", while "mod.x" is kept.
    if (result.find('.', nameStart) == std::string::npos)
        result += ".so";
    return result;
}

template <typename Proc>
bool bind(void* handle, const char* name, Proc& proc)
{
    proc = reinterpret_cast<Proc>(dlsym(handle, name));
    return proc != nullptr;
}

ModuleBinding loadModule(const char* path)
{
    ModuleBinding module;
    if (path == nullptr)
        return module;
    // RTLD_NOW resolves the library's symbols at load time; RTLD_LOCAL keeps them from resolving
    // symbols of other libraries loaded later.
    void* handle = dlopen(libraryPath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return module;
    // Every one of the seven is bound, even after a miss, so that none is left
    // half-set; a module lacking any of them is not used.
    bool complete = bind(handle, "Olven_Open", module.open);
    // bind comes first in each `&&` so that it always runs; with `complete` first, a miss would
    // short-circuit the remaining binds.
    complete = bind(handle, "Olven_Close", module.close) && complete;
    complete = bind(handle, "Olven_Do", module.call) && complete;
    complete = bind(handle, "Olven_StartSimRun", module.startSimRun) && complete;
    complete = bind(handle, "Olven_StopSimRun", module.stopSimRun) && complete;
    complete = bind(handle, "Olven_StartThreadRun", module.startThreadRun) && complete;
    complete = bind(handle, "Olven_StopThreadRun", module.stopThreadRun) && complete;
    if (!complete) {
        dlclose(handle);
        // Returns a fresh binding, so an incomplete module has a null handle and null entry
        // points.
        return ModuleBinding();
    }
    module.handle = handle;
    module.open();
    return module;
}

void closeModules()
{
    for (ModuleBinding& module : gCore.modules) {
        if (module.handle == nullptr)
            continue;
        // Olven_Close is called before dlclose, because the function pointers are invalid once the
        // library is unloaded.
        module.close();
        dlclose(module.handle);
    }
    gCore.modules.clear();
}

// One argument of a module call as a pointer: R its float data, S-var the
// address of its value, NUMBER a float held for this call, T the string's
// text, NONE null.
bool moduleArgument(const CoreOperand& operand, float& numberRoom, void*& argument, CoreRegister*& touched)
{
    switch (operand.type) {
    case OPERAND_NONE:
        argument = nullptr;
        return true;
    case OPERAND_NUMBER:
        // The float is copied into the caller's slot, which lives in executeModule for the whole
        // call, so the pointer stays valid while the module runs.
        numberRoom = operand.value.number;
        argument = &numberRoom;
        return true;
    case OPERAND_VARIABLE: {
        CoreVariable* variable = variableOperand(operand);
        argument = variable == nullptr ? nullptr : &variable->value;
        return variable != nullptr;
    }
    case OPERAND_REGISTER: {
        RegisterView view;
        if (!registerOperand(operand, view))
            return false;
        argument = view.data;
        // The record is remembered so its dirty byte can be set after the call.
        touched = view.record;
        return true;
    }
    case OPERAND_STRING: {
        const char* text = nullptr;
        int32_t index = 0;
        if (!stringOperand(operand, text, index))
            return false;
        // The module receives a non-const pointer to the linked string's text.
        argument = const_cast<char*>(text);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

void linkModules(const char* const* paths, int32_t count)
{
    closeModules();
    if (paths == nullptr || count <= 0)
        return;
    // Module number i is the slot for paths[i].
    gCore.modules.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        gCore.modules.push_back(loadModule(paths[i]));
}

// The member pointer picks one bracket, so the same loop serves all four run entry points.
void callEveryModule(ModuleRunProc ModuleBinding::*bracket)
{
    for (const ModuleBinding& module : gCore.modules) {
        if (module.handle != nullptr)
            (module.*bracket)();
    }
}

// Operand 0 is the result variable, 1 the module number, 2 the operation, and 3 to 6 the four
// arguments. Every operand is checked before the call, so a failure changes nothing. The module
// number is truncated to an index below the module count, so 1.9 selects module 1.
bool executeModule(const DecodedInstruction& instruction, int32_t&)
{
    constexpr int kArguments = 4;
    const CoreOperand* operands = instruction.operands;
    CoreVariable* result = variableOperand(operands[0]);
    float moduleNumber = 0.0f;
    float operation = 0.0f;
    std::size_t moduleIndex = 0;
    if (result == nullptr || !readScalar(operands[1], moduleNumber) || !readScalar(operands[2], operation) ||
        !indexFromScalar(moduleNumber, gCore.modules.size(), moduleIndex))
        return false;
    const ModuleBinding& module = gCore.modules[moduleIndex];
    if (module.handle == nullptr)
        return false;

    float numbers[kArguments] = {};
    void* arguments[kArguments] = {};
    CoreRegister* touched[kArguments] = {};
    for (int k = 0; k < kArguments; ++k) {
        if (!moduleArgument(operands[3 + k], numbers[k], arguments[k], touched[k]))
            return false;
    }
    // The operation is truncated and saturated to int32; the module's int answer is stored in the
    // result as a float.
    const int answer =
        module.call(saturatingInt(operation), arguments[0], arguments[1], arguments[2], arguments[3]);
    result->value = static_cast<float>(answer);
    // A register handed over twice is simply marked dirty twice.
    for (CoreRegister* record : touched) {
        if (record != nullptr)
            record->dirty = true;
    }
    return true;
}

} // namespace refcore
