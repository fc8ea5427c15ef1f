// cLinkmap - a linkmap as the core sees it: its position in the LINKMAPS
// section as a float. The name is not kept.
#ifndef OLVEN_SIMULATOR_ARRAY_LINKMAP_H
#define OLVEN_SIMULATOR_ARRAY_LINKMAP_H

class cLinkmap {
public:
    float index = 0.0f;
};

#endif
