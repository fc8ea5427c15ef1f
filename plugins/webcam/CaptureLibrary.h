// The capture library "escapi.so", bound at run time by entry-point name.
#ifndef OLVEN_WEBCAM_CAPTURELIBRARY_H
#define OLVEN_WEBCAM_CAPTURELIBRARY_H

#include "escapi.h"

// The entry points of the last successful binding; kept while the library
// stays loaded, which is until the process ends.
extern EscapiEntryPoints gEscapi;

// Binds the library afresh and returns the number of capture devices, or 0
// when the library is missing, lacks an entry point or has the wrong version.
int LoadCaptureLibrary();

#endif
