// The OlvenSim program's entry point.
#include "App.h"

wxIMPLEMENT_APP(cOlvenSim);
