// A stand-in for escapi.so that the plug-in tests build beside their test
// programs: it records every call and serves the pixel words a test chooses.
#ifndef OLVEN_TESTS_WEBCAM_FAKEESCAPI_H
#define OLVEN_TESTS_WEBCAM_FAKEESCAPI_H

#include "escapi.h"

#include <cstdint>
#include <string>
#include <vector>

struct FakeEscapiState {
    // Chosen by the test.
    int version = ESCAPI_VERSION;
    int devices = 1;
    int initFailures = 0;     // initCapture calls that fail before one succeeds
    int pollsBeforeDone = 0;  // isCaptureDone answers 0 this often per capture
    std::vector<uint32_t> frame;  // words for pixel k: frame[k % size], 0 when empty
    void (*onCapture)() = nullptr;  // called by doCapture first, on the grabbing thread

    // Recorded: one entry per call, such as "initCapture(0, 2x3)".
    std::vector<std::string> calls;
    CaptureParams* params = nullptr;  // as given to the last initCapture
    int pendingPolls = -1;            // -1: no capture under way
};

// The fake's state; the fake delivers the frame into the buffer only when the
// capture is reported done, as a camera that fills it late would.
extern "C" FakeEscapiState* FakeEscapiControl();
typedef FakeEscapiState* (*FakeEscapiControlProc)();

// The calls of isCaptureDone since the fake was loaded: a test reads it on
// its own thread to see that a grab on another one is waiting for a frame.
extern "C" long FakeEscapiPolls();
typedef long (*FakeEscapiPollsProc)();

#endif
