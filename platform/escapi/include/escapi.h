/*
 * escapi: camera capture for the webcam plug-in.
 *
 * A caller hands initCapture a CaptureParams record: a buffer of width x
 * height 32-bit pixel words, row-major, each holding red in bits 16-23, green
 * in bits 8-15 and blue in bits 0-7 (bits 24-31 carry no colour). The library
 * keeps the address of the record and reads buffer, width and height again at
 * every doCapture, so a caller may replace the buffer between captures.
 *
 * Plain C so that any loader can bind the entry points by name.
 */
#ifndef OLVEN_ESCAPI_H
#define OLVEN_ESCAPI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct CaptureParams {
    uint32_t* buffer;
    int32_t width;
    int32_t height;
};

#define ESCAPI_VERSION 0x200

typedef int (*CountCaptureDevicesProc)(void);
typedef int (*InitCaptureProc)(int device, struct CaptureParams* params);
typedef void (*DeinitCaptureProc)(int device);
typedef void (*DoCaptureProc)(int device);
typedef int (*IsCaptureDoneProc)(int device);
typedef void (*InitComProc)(void);
typedef void (*GetCaptureDeviceNameProc)(int device, char* name, int length);
typedef int (*EscapiVersionProc)(void);

/* The entry points as a loader keeps them once bound by name. */
struct EscapiEntryPoints {
    CountCaptureDevicesProc countCaptureDevices;
    InitCaptureProc initCapture;
    DeinitCaptureProc deinitCapture;
    DoCaptureProc doCapture;
    IsCaptureDoneProc isCaptureDone;
    InitComProc initCOM;
    GetCaptureDeviceNameProc getCaptureDeviceName;
    EscapiVersionProc ESCAPIDLLVersion;
};

#ifdef __cplusplus
}
#endif

#endif
