// cMarshalledRunHost - the worker's run host: every window effect is carried
// out by the GUI thread's host while the worker waits, so the core's records
// do not change while they are drawn.
#ifndef OLVEN_SIMULATOR_MARSHALLEDRUNHOST_H
#define OLVEN_SIMULATOR_MARSHALLEDRUNHOST_H

#include "RunHost.h"

class cGuiRequestChannel;

class cMarshalledRunHost : public cRunHost {
public:
    cMarshalledRunHost(cGuiRequestChannel& channel, cRunHost& guiHost);

    void ShowRuntimeError(int32_t pc, bool macroError) override;
    void RedrawRegister(int32_t pc, int32_t index) override;
    void ServeInterrupt(CoreInterruptId id, int32_t argument) override;
    void ShowReset() override;
    void RedrawViews() override;
    void ShowWalkedInstruction() override;

private:
    cGuiRequestChannel& channel;
    cRunHost& gui;
};

#endif
