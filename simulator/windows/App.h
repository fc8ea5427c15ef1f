// cOlvenSim - the simulator program: creates the frame and loads what the
// command line names.
#ifndef OLVEN_SIMULATOR_APP_H
#define OLVEN_SIMULATOR_APP_H

#include <wx/app.h>

#include <cstdint>
#include <string>

class cOlvenSim : public wxApp {
public:
    bool OnInit() override;
};

// The folder of the running executable, ending with "/".
std::string ProgramDirectory();

// The listing row of the command line: a base-10 integer as strtol reads it
// (leading blanks and a sign, up to the first other character, 0 without a
// digit).
int32_t RunToRowArgument(const std::string& text);

#endif
