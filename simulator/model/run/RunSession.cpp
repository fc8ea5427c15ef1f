/*
 * Opens and closes the modules' simulation run around a Run, and reads the address of a listing
 * row for Run To. FinishRun calls StopModulesSimRun without checking whether BeginRun started it.
 */
#include "RunSession.h"

#include "Instruction.h"
#include "Simulation.h"

#include "CoreInterface.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

bool BeginRun(cSimulation& sim)
{
    if (IsProgramEnded(sim)) {
        return false;
    }
    sim.pCore->StartModulesSimRun(0);
    return true;
}

cRunEnd FinishRun(cSimulation& sim)
{
    cRunEnd end;
    sim.pCore->StopModulesSimRun(0);
    end.bBreakPoint = sim.pCore->bBreakPoint();
    end.bFinished = IsProgramEnded(sim);
    return end;
}

eRunToRow RunToAddress(const std::string& rowText, int32_t& address)
{
    std::string digits;
    // Example: "  12 : add" gives "12" and Address 12; " 1 2[" gives "12" too, since every space
    // is dropped; ": x" gives no digits and NoCode.
    for (char c : rowText.substr(0, rowText.find_first_of(":["))) {
        if (c != ' ') {
            digits += c;
        }
    }
    if (digits.empty()) {
        return eRunToRow::NoCode;
    }
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(digits.c_str(), &end, 10);
    // "12a" leaves end on 'a' and "99999999999" exceeds int32, so both give Unknown and leave
    // address unchanged; a sign is accepted, so "-3" gives -3.
    if (*end != '\0' || errno == ERANGE || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        return eRunToRow::Unknown;
    }
    address = static_cast<int32_t>(value);
    return eRunToRow::Address;
}
