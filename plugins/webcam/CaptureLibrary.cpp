#include "CaptureLibrary.h"

#include "LibraryBesideProgram.h"

EscapiEntryPoints gEscapi{};

namespace {

const char kLibraryName[] = "escapi.so";

}  // namespace

int LoadCaptureLibrary()
{
    // The handle is deliberately never closed: the capture set up through it
    // outlives every open and close of the plug-in.
    void* library = OpenLibraryBesideProgram(kLibraryName);
    if (!library)
        return 0;
    EscapiEntryPoints& e = gEscapi;
    const bool bound = BindEntryPoint(library, "countCaptureDevices", e.countCaptureDevices) &
                       BindEntryPoint(library, "initCapture", e.initCapture) &
                       BindEntryPoint(library, "deinitCapture", e.deinitCapture) &
                       BindEntryPoint(library, "doCapture", e.doCapture) &
                       BindEntryPoint(library, "isCaptureDone", e.isCaptureDone) &
                       BindEntryPoint(library, "initCOM", e.initCOM) &
                       BindEntryPoint(library, "getCaptureDeviceName", e.getCaptureDeviceName) &
                       BindEntryPoint(library, "ESCAPIDLLVersion", e.ESCAPIDLLVersion);
    if (!bound || e.ESCAPIDLLVersion() != ESCAPI_VERSION)
        return 0;
    e.initCOM();
    return e.countCaptureDevices();
}
