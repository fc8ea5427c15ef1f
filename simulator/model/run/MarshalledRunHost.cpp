/*
 * Forwards each window effect of a run to the GUI thread's host: every method copies its arguments
 * into a lambda that calls the same method on gui, and hands that lambda to channel.Call. The
 * lambdas also capture this, so the host must stay alive for as long as the channel may still run
 * one of them.
 */
#include "MarshalledRunHost.h"

#include "GuiRequestChannel.h"

cMarshalledRunHost::cMarshalledRunHost(cGuiRequestChannel& requests, cRunHost& guiHost)
    : channel(requests), gui(guiHost)
{
}

void cMarshalledRunHost::ShowRuntimeError(int32_t pc, bool macroError)
{
    channel.Call([this, pc, macroError] { gui.ShowRuntimeError(pc, macroError); });
}

void cMarshalledRunHost::RedrawRegister(int32_t pc, int32_t index)
{
    channel.Call([this, pc, index] { gui.RedrawRegister(pc, index); });
}

void cMarshalledRunHost::ServeInterrupt(CoreInterruptId id, int32_t argument)
{
    channel.Call([this, id, argument] { gui.ServeInterrupt(id, argument); });
}

void cMarshalledRunHost::ShowReset()
{
    channel.Call([this] { gui.ShowReset(); });
}

void cMarshalledRunHost::RedrawViews()
{
    channel.Call([this] { gui.RedrawViews(); });
}

void cMarshalledRunHost::ShowWalkedInstruction()
{
    channel.Call([this] { gui.ShowWalkedInstruction(); });
}
