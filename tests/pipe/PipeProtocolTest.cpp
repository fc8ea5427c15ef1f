// The lookup over variable lists in the states the loader can leave them in.
#include "PipeProtocol.h"
#include "PipeTestSupport.h"
#include "Simulation.h"
#include "Variable.h"

#include <gtest/gtest.h>

namespace {

void ExpectAnswer(const cPipeAnswer& answer, bool found, float value)
{
    EXPECT_EQ(answer.bFound, found);
    EXPECT_EQ(answer.value, value);
}

TEST(PipeLookupTest, SearchesOnlyTheCountedVariables)
{
    cVariableList list;
    list.Add("a", 1.0f);
    list.Add("b", 2.0f);
    list.nVariables = 1; // "b" lies beyond the count
    ExpectAnswer(list.Lookup("b"), false, 1.0f);
    list.nVariables = -3;
    ExpectAnswer(list.Lookup("a"), false, 0.0f);
    // A count beyond the list itself reads nothing past its end.
    ExpectAnswer(LookupVariable(std::vector<cVariable*>(), 5, "a"), false, 0.0f);
}

TEST(PipeLookupTest, SimulationVariablesOrNothingWithoutASimulation)
{
    ExpectAnswer(LookupVariable(static_cast<const cSimulation*>(nullptr), "gain"), false, 0.0f);

    cSimulation simulation("");
    for (const char* name : {"offset", "gain"}) {
        cVariable* variable = new cVariable();
        variable->SetName(name);
        variable->value = static_cast<float>(simulation.nVariables) + 0.5f;
        simulation.pVariables.push_back(variable);
        ++simulation.nVariables;
    }
    ExpectAnswer(LookupVariable(&simulation, "gain"), true, 1.5f);
    ExpectAnswer(LookupVariable(&simulation, "none"), false, 0.5f);
}

} // namespace
