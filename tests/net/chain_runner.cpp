// Runs one description file to its end in the display-free simulator and
// prints what the run left behind, one line each:
//   finished 0|1
//   var <name> <value>
//   reg <name> <width> <height> <values row by row>
// The chain test starts two of these at once, one per script, since the
// core and the plug-in each keep one state per process.
#include <cstdio>

#include "HeadlessRunHost.h"
#include "Simulation.h"
#include "Array.h"
#include "Register.h"
#include "Variable.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s file.olven\n", argv[0]);
    return 2;
  }
  cSimulation sim(OLVEN_BIN_DIR "/");
  const cLoadResult loaded = sim.Load(argv[1]);
  if (!loaded.bLoaded) {
    std::fprintf(stderr, "%s: %s\n", loaded.sCaption.c_str(), loaded.sMessage.c_str());
    return 1;
  }
  cHeadlessRunHost host;
  const cRunEnd end = RunHeadless(sim, host);
  std::printf("finished %d\n", end.bFinished ? 1 : 0);
  for (int32_t i = 0; i < sim.nVariables; ++i) {
    const cVariable* variable = sim.pVariables[static_cast<std::size_t>(i)];
    std::printf("var %s %.9g\n", variable->GetName().c_str(), static_cast<double>(variable->value));
  }
  for (int32_t i = 0; i < sim.nRegisters; ++i) {
    const cRegister* reg = sim.pRegisters[static_cast<std::size_t>(i)];
    std::printf("reg %s %u %u", reg->GetName().c_str(), reg->data->GetWidth(), reg->data->GetHeight());
    for (std::size_t i = 0; i < reg->data->GetSize(); ++i)
      std::printf(" %.9g", static_cast<double>(reg->data->GetData()[i]));
    std::printf("\n");
  }
  return 0;
}
