// The one camera capture of the process and the operations on it.
#ifndef OLVEN_WEBCAM_WEBCAM_H
#define OLVEN_WEBCAM_WEBCAM_H

// Operation codes of Olven_Do.
enum WebcamOp {
    WebcamOpen = 0,
    WebcamGrabSum = 1,
    WebcamGrabRGB = 2,
    WebcamGrabGrey = 3,
    WebcamGrabRGBScaled = 4,
};

// Sets up a capture of width x height (each truncated toward zero) on
// device 0 when closed: 0 on success, -1 when already open, when a size is
// not a usable number or the buffer cannot be had, or when the capture
// library is unusable.
int OpenWebcam(const float* width, const float* height);

// Captures one frame into the outputs as the operation says; always -1.
int GrabWebcam(int operation, float* output1, float* output2, float* output3);

// The stop entry points, from any thread: a grab waiting for its frame
// gives up and leaves the outputs as they were. Later grabs wait as usual.
void StopWebcamWaits();

// Olven_Open: forgets that the capture is open, keeping its buffer.
void ForgetWebcam();

// Olven_Close: releases the buffer of an open capture.
void CloseWebcam();

#endif
