// cIOBlock - the slider values and captions the core reads through the
// address it receives with ConnectIO. The block lives as long as its owner,
// so the core keeps one valid address across loads.
#ifndef OLVEN_SIMULATOR_IOBLOCK_H
#define OLVEN_SIMULATOR_IOBLOCK_H

#include <cstdint>
#include <string>

class cIOBlock {
public:
    static constexpr int kSliders = 20;

    cIOBlock();
    ~cIOBlock();

    cIOBlock(const cIOBlock&) = delete;
    cIOBlock& operator=(const cIOBlock&) = delete;

    // Replaces caption i; i must be below kSliders.
    void SetLabel(int i, const std::string& text);

    float value[kSliders] = {};
    char* label[kSliders] = {};
    // Room the core may use; the simulator never touches it.
    uint8_t reserved[60 * 4];
};

#endif
