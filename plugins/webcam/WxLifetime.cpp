// wxWidgets' base library is set up while the plug-in is loaded.
//
// The process holds a single copy of wxWidgets, shared with its host. A host
// that runs a wxWidgets application of its own (the simulator) owns that
// copy: starting it again, or shutting it down when a core unloads the
// plug-in, would pull the application from under the host. So the plug-in
// initialises the library only where no application exists yet, and shuts
// down only what it started.
//
// A static object rather than ELF constructor and destructor functions: its
// destructor runs with the other C++ static destructors, while wxWidgets'
// own statics still exist, whereas an ELF destructor runs at exit only
// after they are gone.
#include <wx/app.h>
#include <wx/init.h>

namespace {

class cWxLifetime {
public:
    cWxLifetime() : bStarted(wxAppConsole::GetInstance() == nullptr && wxInitialize()) {}
    ~cWxLifetime()
    {
        if (bStarted)
            wxUninitialize();
    }
    cWxLifetime(const cWxLifetime&) = delete;
    cWxLifetime& operator=(const cWxLifetime&) = delete;

private:
    bool bStarted;
};

const cWxLifetime gWxLifetime;

}  // namespace
