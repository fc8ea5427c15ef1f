// The plug-in's entry points, bound by name as a simulation core binds them.
#ifndef OLVEN_TESTS_WEBCAM_WEBCAMPLUGINAPI_H
#define OLVEN_TESTS_WEBCAM_WEBCAMPLUGINAPI_H

#include "BindByName.h"

struct WebcamPluginApi {
    int (*Open)() = nullptr;
    int (*Close)() = nullptr;
    int (*Do)(int, void*, void*, void*, void*) = nullptr;
    void (*StartSimRun)() = nullptr;
    void (*StopSimRun)() = nullptr;
    void (*StartThreadRun)() = nullptr;
    void (*StopThreadRun)() = nullptr;

    // Loaded once per test program and kept, as a core keeps its modules.
    static const WebcamPluginApi& Get()
    {
        static const WebcamPluginApi api = Load();
        return api;
    }

    int OpenCamera(float width, float height) const { return Do(0, &width, &height, nullptr, nullptr); }

private:
    static WebcamPluginApi Load()
    {
        WebcamPluginApi api;
        void* library = LoadForTests(OLVEN_WEBCAM_PLUGIN);
        if (!library)
            return api;
        BindByName(library, "Olven_Open", api.Open);
        BindByName(library, "Olven_Close", api.Close);
        BindByName(library, "Olven_Do", api.Do);
        BindByName(library, "Olven_StartSimRun", api.StartSimRun);
        BindByName(library, "Olven_StopSimRun", api.StopSimRun);
        BindByName(library, "Olven_StartThreadRun", api.StartThreadRun);
        BindByName(library, "Olven_StopThreadRun", api.StopThreadRun);
        return api;
    }
};

#endif
