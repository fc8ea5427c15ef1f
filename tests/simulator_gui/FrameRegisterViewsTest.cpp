// The thumbnail column and the register viewers of a loaded file: a click on
// any thumbnail opens its register's viewer, made on that first request; the
// pictures follow a step; a reload gives viewers of the new registers.
#include "FrameFixture.h"

#include "ArrayPanel.h"
#include "DisplayGlobals.h"
#include "Register.h"
#include "SimRegisterViewer.h"
#include "ThumbnailViewer.h"

#include <wx/image.h>

namespace {

wxColour FirstPixel(const wxImage& image)
{
    return wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
}

} // namespace

TEST_F(FrameTest, AThumbnailFarDownTheColumnOpensTheViewerOfItsRegister)
{
    CompileAndLoad("many", RegistersScript(200, 64, 64));
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load == 0 ? "first load" : "after a reload");
        ClickThumbnail(187);
        const cSimulation& sim = frame->Simulation();
        for (int32_t i = 0; i < sim.nRegisters; ++i) {
            if (i != 187) {
                ASSERT_EQ(frame->pViewers[i], nullptr) << i;
            }
        }
        cSimRegisterViewer* viewer = frame->pViewers[187];
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(viewer->IsOpen());
        EXPECT_EQ(frame->GetActiveChild(), viewer);
        EXPECT_EQ(viewer->pRegister, sim.pRegisters[187]) << "the register of this load";
        EXPECT_EQ(viewer->GetTitle(), "Register - 'r187'");
        Press(kToolReload);
        ASSERT_TRUE(sim.IsLoaded());
    }
}

TEST_F(FrameTest, ThumbnailsShowTheRegistersAsAStepLeavesThem)
{
    CompileAndLoad("step", "!create_reg('r', 8, 8)\n!create_reg('s', 8, 8)\nreg[r] = 100\nend\n");
    const auto& thumbnails = frame->pThumbnails->GetThumbnails();
    const wxColour before = FirstPixel(thumbnails[0]->pBitmap->ConvertToImage());
    Press(kToolStep);
    const wxColour after = FirstPixel(thumbnails[0]->pBitmap->ConvertToImage());
    EXPECT_NE(before, after);
    EXPECT_EQ(after, FirstPixel(*frame->Simulation().pRegisters[0]->image));
    EXPECT_EQ(before, FirstPixel(thumbnails[1]->pBitmap->ConvertToImage())) << "the other register is unchanged";
}

// A register's first viewer joins the numeric view as it stands; a viewer made
// again after the user closed one starts it afresh, and so does every load.
TEST_F(FrameTest, AFirstViewerKeepsTheNumericOriginAndAViewerMadeAgainResetsIt)
{
    CompileAndLoad("origin", RegistersScript(3, 64, 64));
    frame->ServeInterrupt(NumericOriginX, 3);
    frame->ServeInterrupt(NumericOriginY, 5);
    frame->ShowRegisterViewer(1);
    EXPECT_EQ(wxPoint(nNumericOriginX, nNumericOriginY), wxPoint(3, 5)) << "set by the core";

    // A click on the overview of one viewer moves the view of all.
    cSimRegisterViewer* viewer = frame->pViewers[1];
    wxMouseEvent click(wxEVT_LEFT_UP);
    click.SetPosition(wxPoint(10, 10));
    click.SetEventObject(viewer);
    viewer->GetEventHandler()->ProcessEvent(click);
    const wxPoint clicked(nNumericOriginX, nNumericOriginY);
    ASSERT_NE(clicked, wxPoint(3, 5));
    frame->ShowRegisterViewer(2);
    EXPECT_EQ(wxPoint(nNumericOriginX, nNumericOriginY), clicked) << "set by a click";

    frame->pViewers[2]->Close(true);
    wxTheApp->ProcessIdle();
    frame->ShowRegisterViewer(0);
    EXPECT_EQ(wxPoint(nNumericOriginX, nNumericOriginY), clicked) << "another register's first viewer";
    frame->ShowRegisterViewer(2);
    EXPECT_EQ(wxPoint(nNumericOriginX, nNumericOriginY), wxPoint(0, 0)) << "made again after a close";

    frame->ServeInterrupt(NumericOriginX, 3);
    Press(kToolReload);
    EXPECT_EQ(wxPoint(nNumericOriginX, nNumericOriginY), wxPoint(0, 0)) << "a new load";
    frame->ShowRegisterViewer(2);
    EXPECT_EQ(frame->pViewers[2]->GetTitle(), "Register - 'r2'");
}

// With Numeric View on, a viewer paints numbers from its first paint, be it
// opened by a thumbnail or by the program.
TEST_F(FrameTest, ANewViewerTakesTheNumericViewAtOnce)
{
    CompileAndLoad("numeric", RegistersScript(2, 8, 8));
    Press(kToolNumericView);
    ASSERT_TRUE(bNumericView);
    ClickThumbnail(0);
    frame->ServeInterrupt(ShowRegister, 1);
    for (int32_t i = 0; i < 2; ++i) {
        ASSERT_NE(frame->pViewers[i], nullptr) << i;
        EXPECT_TRUE(frame->pViewers[i]->pPanel->bNumeric) << "viewer " << i;
    }
}
