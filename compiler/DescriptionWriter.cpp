// Placeholder until the description writer lands: nothing is written.
#include "DescriptionWriter.h"

std::string OutputFileName(const std::string& sourceName) { return sourceName + ".olven"; }
void WriteSimulationDescription(const std::string&, const cObjectCode&) {}
std::string InstructionToText(const cInstruction&) { return std::string(); }
