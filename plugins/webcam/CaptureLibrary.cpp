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
    // Every entry point is looked up, even after one is missing.
    bool bound = BindEntryPoint(library, "countCaptureDevices", e.countCaptureDevices);
    bound &= BindEntryPoint(library, "initCapture", e.initCapture);
    bound &= BindEntryPoint(library, "deinitCapture", e.deinitCapture);
    bound &= BindEntryPoint(library, "doCapture", e.doCapture);
    bound &= BindEntryPoint(library, "isCaptureDone", e.isCaptureDone);
    bound &= BindEntryPoint(library, "initCOM", e.initCOM);
    bound &= BindEntryPoint(library, "getCaptureDeviceName", e.getCaptureDeviceName);
    bound &= BindEntryPoint(library, "ESCAPIDLLVersion", e.ESCAPIDLLVersion);
    if (!bound || e.ESCAPIDLLVersion() != ESCAPI_VERSION)
        return 0;
    e.initCOM();
    return e.countCaptureDevices();
}
