/*
 * Construction only stores the program folder. Destruction unloads everything, the core binding
 * included, and Unload returns every list, count and text a load fills to its empty state.
 */
#include "Simulation.h"

#include "Kernel.h"
#include "Linkmap.h"
#include "Register.h"
#include "Variable.h"

#include "CoreInterface.h"
#include "VariableLock.h"

#include <mutex>
#include <utility>

cSimulation::cSimulation(std::string programDir) : sProgramDir(std::move(programDir))
{
}

cSimulation::~cSimulation()
{
    Unload(false);
}

namespace {

template <typename T>
void DeleteAll(std::vector<T*>& records)
{
    for (T* record : records) {
        // The loader fills these lists with new, and deleting the null slots left in the variable
        // list does nothing.
        delete record;
    }
    records.clear();
    records.shrink_to_fit();
}

} // namespace

void cSimulation::Unload(bool keepCore)
{
    // Cleared first, so IsLoaded is already false while the records are freed.
    bLoaded = false;
    if (!keepCore && pCore != nullptr) {
        delete pCore;
        pCore = nullptr;
    }
    pBinaryCode.clear();
    pBinaryCode.shrink_to_fit();
    nInstructions = 0;
    nStride = 0;
    nPC = 0;
    {
        std::lock_guard<std::mutex> lock(gVariableLock);
        DeleteAll(pVariables);
        nVariables = 0;
    }
    DeleteAll(pRegisters);
    nRegisters = 0;
    DeleteAll(pKernels);
    nKernels = 0;
    DeleteAll(pLinkmaps);
    nLinkmaps = 0;
    pSliderSettings.clear();
    nSliders = 0;
    pModulePaths.clear();
    pModuleTexts.clear();
    nModules = 0;
    pStrings.clear();
    pStringTexts.clear();
    nStrings = 0;
    sListing.clear();
}
