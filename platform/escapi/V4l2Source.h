// Video4Linux cameras, read through libv4l2 so that every pixel format the
// camera offers arrives as packed RGB.
#ifndef OLVEN_ESCAPI_V4L2SOURCE_H
#define OLVEN_ESCAPI_V4L2SOURCE_H

#include "FrameSource.h"

// Number of /dev/videoN nodes that capture video; camera i is the i-th of
// them in ascending N.
int CountV4l2Cameras();

std::unique_ptr<cFrameSource> OpenV4l2Camera(int index, int width, int height);

#endif
