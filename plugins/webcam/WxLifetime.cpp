// wxWidgets' base library is set up while the plug-in is loaded.
//
// The process holds a single copy of wxWidgets, shared with its host. A host
// that runs a wxWidgets application of its own (the simulator) owns that
// copy: starting it again, or shutting it down when a core unloads the
// plug-in, would pull the application from under the host. So the plug-in
// initialises the library only where no application exists yet, and shuts
// down only what it started.
#include <wx/app.h>
#include <wx/init.h>

namespace {

bool gStartedWx = false;

__attribute__((constructor)) void StartWx()
{
    if (wxTheApp == nullptr)
        gStartedWx = wxInitialize();
}

__attribute__((destructor)) void StopWx()
{
    if (gStartedWx)
        wxUninitialize();
}

}  // namespace
