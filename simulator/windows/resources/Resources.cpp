/*
 * Looks up XPM pictures compiled into the program by name and turns them into bitmaps or icons.
 * FindPicture scans a fixed table, comparing the name's UTF-8 bytes exactly. An unknown name gives
 * an empty bitmap or icon rather than failing.
 */
#include "Resources.h"

#include <cstring>

// The pictures are XPM text compiled into the program, so that the simulator
// needs no files beside it to draw its toolbar.
#include "aaaaaa.xpm"
#include "bmp_splash.xpm"
#include "ico_breathe.xpm"
#include "ico_demo.xpm"
#include "ico_mixer.xpm"
#include "ico_open.xpm"
#include "ico_reload.xpm"
#include "ico_reset.xpm"
#include "ico_run.xpm"
#include "ico_runto.xpm"
#include "ico_safe.xpm"
#include "ico_step.xpm"
#include "ico_stop.xpm"
#include "ico_tile.xpm"
#include "ico_viewnum.xpm"
#include "ico_viewxy.xpm"
#include "ico_walk.xpm"

namespace {

struct NamedPicture {
    const char* name;
    const char* const* xpm;
};

// The table is scanned from the front, so a repeated name would resolve to its first entry. A new
// picture needs both its header included and a row here.
const NamedPicture kPictures[] = {
    {"aaaaaa", aaaaaa_xpm},
    {"bmp_splash", bmp_splash_xpm},
    {"ico_breathe", ico_breathe_xpm},
    {"ico_demo", ico_demo_xpm},
    {"ico_mixer", ico_mixer_xpm},
    {"ico_open", ico_open_xpm},
    {"ico_reload", ico_reload_xpm},
    {"ico_reset", ico_reset_xpm},
    {"ico_run", ico_run_xpm},
    {"ico_runto", ico_runto_xpm},
    {"ico_safe", ico_safe_xpm},
    {"ico_step", ico_step_xpm},
    {"ico_stop", ico_stop_xpm},
    {"ico_tile", ico_tile_xpm},
    {"ico_viewnum", ico_viewnum_xpm},
    {"ico_viewxy", ico_viewxy_xpm},
    {"ico_walk", ico_walk_xpm},
};

const char* const* FindPicture(const wxString& name)
{
    // The buffer keeps the converted bytes alive for the whole scan.
    const wxScopedCharBuffer wanted = name.utf8_str();
    for (const NamedPicture& picture : kPictures) {
        if (std::strcmp(picture.name, wanted.data()) == 0)
            return picture.xpm;
    }
    return nullptr;
}

} // namespace

wxBitmap GetResourceBitmap(const wxString& name)
{
    const char* const* xpm = FindPicture(name);
    // A default-constructed bitmap is not valid, so a caller can tell that the name was missing
    // from the table.
    return xpm ? wxBitmap(xpm) : wxBitmap();
}

wxIcon GetResourceIcon(const wxString& name)
{
    const char* const* xpm = FindPicture(name);
    return xpm ? wxIcon(xpm) : wxIcon();
}
