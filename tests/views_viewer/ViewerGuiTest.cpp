// Register viewers inside an AUI MDI parent: point analysis, moving the
// numeric view from the overview, following the display flags, hiding and
// showing, and several viewers open at once.
#include "ViewerFixture.h"

namespace {

using ViewerGui = ViewerFixture;

TEST_F(ViewerGui, OpensWithThePlainTitleAndAPanelOverItsClientArea)
{
    cRegister& reg = AddRegister(100, 100, "r1");
    cSimRegisterViewer* viewer = Open(reg);

    EXPECT_EQ("Register - 'r1'", viewer->GetTitle());
    // The panel points at the register's own array.
    EXPECT_EQ(reg.data, viewer->pPanel->pArray);
    EXPECT_EQ(&reg, viewer->pRegister);
    EXPECT_TRUE(viewer->IsOpen());
    EXPECT_EQ(wxRect(wxPoint(0, 0), viewer->GetClientSize()), viewer->pPanel->GetRect());

    // Resizing the parent resizes the viewer, and the panel must follow to the new client area.
    parent->SetSize(700, 500);
    Flush();
    EXPECT_EQ(wxRect(wxPoint(0, 0), viewer->GetClientSize()), viewer->pPanel->GetRect());
}

TEST_F(ViewerGui, ClickOnThePictureShowsTheValueUnderItWithPointAnalysis)
{
    cRegister& reg = AddRegister(100, 100, "r1");
    // Register cell (75, 25) sits at index y * 100 + x.
    reg.data->data[25 * 100 + 75] = 3.5f;
    cSimRegisterViewer* viewer = Open(reg);
    bPointAnalysis = true;

    // ClickCell aims at the middle of the cell for whatever client size the notebook gave, so the
    // cell maps back exactly.
    ClickCell(viewer, 75, 25);

    EXPECT_EQ(75, nPointX);
    EXPECT_EQ(25, nPointY);
    EXPECT_EQ("Register - 'r1' : (75, 25) = 3.500000", viewer->GetTitle());
}

TEST_F(ViewerGui, WithoutPointAnalysisAClickMovesThePointButNotTheTitle)
{
    cRegister& reg = AddRegister(100, 100, "r1");
    cSimRegisterViewer* viewer = Open(reg);

    // The fixture fills cell (x, y) with x + 100 y, so this point holds 7060.
    ClickCell(viewer, 60, 70);

    EXPECT_EQ(60, nPointX);
    EXPECT_EQ(70, nPointY);
    EXPECT_EQ("Register - 'r1'", viewer->GetTitle());

    // Turning it off later keeps the last analysis text.
    bPointAnalysis = true;
    viewer->UpdateView();
    bPointAnalysis = false;
    viewer->UpdateView();
    EXPECT_EQ("Register - 'r1' : (60, 70) = 7060.000000", viewer->GetTitle());
}

TEST_F(ViewerGui, APointTakenInALargerRegisterReadsZeroInASmallerOne)
{
    cRegister& large = AddRegister(100, 100, "large");
    cRegister& small = AddRegister(10, 10, "small");
    cSimRegisterViewer* smallViewer = Open(small);
    cSimRegisterViewer* largeViewer = Open(large);
    bPointAnalysis = true;

    // The point is shared. After the host redraws every viewer, the 10 x 10 register is asked for
    // (50, 40), which lies outside it, and reads 0.
    ClickCell(largeViewer, 50, 40);
    host.RedrawAllRegisters();

    EXPECT_EQ("Register - 'large' : (50, 40) = 4050.000000", largeViewer->GetTitle());
    EXPECT_EQ("Register - 'small' : (50, 40) = 0.000000", smallViewer->GetTitle());
}

TEST_F(ViewerGui, ClickOnTheOverviewMovesTheNumericViewAndRedrawsAll)
{
    cRegister& reg = AddRegister(100, 100, "r1");
    cSimRegisterViewer* viewer = Open(reg);
    wxSize client = viewer->GetClientSize();
    ASSERT_GE(client.x / 5, 20) << "the notebook left too little room for an overview";

    // Half way across and a quarter down the overview.
    wxPoint click(2 + client.x / 10, 2 + client.y / 20);
    // With client width w the overview is w / 5 wide from x = 2, so x = 2 + w / 10 is its middle.
    // Likewise y = 2 + h / 20 is a quarter of its h / 5 height.
    Release(viewer, wxEVT_LEFT_UP, click);

    // The helper gives the origin the viewer should set, with up to one cell of rounding away from
    // 50 and 25.
    wxPoint expected = OverviewClickOrigin(click, client, 100, 100);
    EXPECT_NEAR(50, expected.x, 1);
    EXPECT_NEAR(25, expected.y, 1);
    EXPECT_EQ(expected.x, nNumericOriginX);
    EXPECT_EQ(expected.y, nNumericOriginY);
    // Moving the numeric view asks the host to redraw every viewer exactly once.
    EXPECT_EQ(1, host.redraws);

    // Just right of the overview: the point moves, the numeric view does not.
    nNumericOriginX = nNumericOriginY = 7;
    // x = 2 + w / 5 is one past the overview's last column, which is 1 + w / 5.
    Release(viewer, wxEVT_LEFT_UP, wxPoint(2 + client.x / 5, 12));
    EXPECT_EQ(7, nNumericOriginX);
    EXPECT_EQ(7, nNumericOriginY);
    EXPECT_EQ(1, host.redraws);
}

TEST_F(ViewerGui, UpdateViewFollowsTheNumericViewFlag)
{
    cRegister& reg = AddRegister(64, 64, "r1");
    cSimRegisterViewer* viewer = Open(reg);
    // A grey register opens in image mode while bNumericView is false.
    EXPECT_FALSE(viewer->pPanel->bNumeric);

    bNumericView = true;
    viewer->UpdateView();
    EXPECT_TRUE(viewer->pPanel->bNumeric);
    // In the numeric view a grey register has no colour image on its panel.
    EXPECT_EQ(nullptr, viewer->pPanel->pColourImage);

    bNumericView = false;
    viewer->UpdateView();
    EXPECT_FALSE(viewer->pPanel->bNumeric);
}

TEST_F(ViewerGui, AColourRegisterShowsItsOwnImageWhateverTheNumericView)
{
    cRegister& reg = AddRegister(4, 4, "rgb");
    cArray red(4, 4), green(4, 4), blue(4, 4);
    red.Clear();
    green.Clear();
    blue.Clear();
    red.data[0] = 200.0f;
    reg.red = &red;
    reg.green = &green;
    reg.blue = &blue;
    reg.colour = true;
    reg.dirty = true;
    cSimRegisterViewer* viewer = Open(reg);

    bNumericView = true;
    viewer->UpdateView();

    // The panel draws the register's own colour image instead of the numeric view. The update has
    // rebuilt that image from the planes, so the red plane's 200 at cell 0 becomes red 200.
    EXPECT_EQ(reg.image, viewer->pPanel->pColourImage);
    EXPECT_FALSE(viewer->pPanel->bNumeric);
    EXPECT_FALSE(reg.dirty) << "the stale display image is redrawn";
    EXPECT_EQ(200, reg.image->GetRed(0, 0));
    // The planes are locals while the register lives on in the fixture, so its pointers to them
    // are cleared before they go.
    reg.red = reg.green = reg.blue = nullptr;
}

TEST_F(ViewerGui, AHiddenViewerIsNotUpdatedUntilShownAgain)
{
    cRegister& reg = AddRegister(10, 10, "r1");
    cSimRegisterViewer* viewer = Open(reg);
    // Hiding the viewer takes its page out of the notebook, and IsOpen turns false.
    viewer->Show(false);
    Flush();
    EXPECT_FALSE(viewer->IsOpen());
    EXPECT_EQ(0u, parent->GetNotebook()->GetPageCount());

    bPointAnalysis = true;
    bNumericView = true;
    nPointX = 3;
    // While the viewer is hidden, UpdateView leaves both the title and the panel's mode as they
    // were.
    viewer->UpdateView();
    EXPECT_EQ("Register - 'r1'", viewer->GetTitle());
    EXPECT_FALSE(viewer->pPanel->bNumeric);

    viewer->Show();
    viewer->Activate();
    Flush();
    EXPECT_TRUE(viewer->IsOpen());
    EXPECT_TRUE(viewer->IsShown());
    viewer->UpdateView();
    // Once the viewer is shown, the same flags take effect; cell (3, 0) holds 3.
    EXPECT_EQ("Register - 'r1' : (3, 0) = 3.000000", viewer->GetTitle());
    EXPECT_TRUE(viewer->pPanel->bNumeric);
}

TEST_F(ViewerGui, ViewersCreatedHiddenCanBeDestroyedWithoutEverBeingShown)
{
    cRegister& reg = AddRegister(10, 10, "r1");
    auto* viewer = new cSimRegisterViewer(parent, &host, &reg, 0);
    viewer->Show(false);
    host.viewers.push_back(viewer);
    Flush();
    EXPECT_EQ(0u, parent->GetNotebook()->GetPageCount());
    // TearDown destroys it; leak and use-after-free checks cover the rest.
}

TEST_F(ViewerGui, SeveralViewersStayOpenTogetherAndCloseOneByOne)
{
    cRegister& a = AddRegister(16, 8, "a");
    cRegister& b = AddRegister(32, 32, "b");
    cRegister& c = AddRegister(8, 16, "c");
    cSimRegisterViewer* va = Open(a);
    cSimRegisterViewer* vb = Open(b);
    cSimRegisterViewer* vc = Open(c);
    // Tiling changes the viewers' sizes; ClickCell below reads the new client size.
    parent->Tile(wxVERTICAL);
    Flush();

    EXPECT_EQ(3u, parent->GetNotebook()->GetPageCount());
    for (cSimRegisterViewer* viewer : {va, vb, vc}) {
        EXPECT_TRUE(viewer->IsOpen());
        EXPECT_EQ(viewer->pRegister->data, viewer->pPanel->pArray);
    }

    // Closing reports slot 1 to the host, which clears that slot so RedrawAllRegisters skips it.
    vb->Close();
    Flush();
    EXPECT_EQ(std::vector<int>{1}, host.closedSlots);
    EXPECT_EQ(nullptr, host.viewers[1]);
    EXPECT_EQ(2u, parent->GetNotebook()->GetPageCount());

    // The others go on answering clicks with their own registers.
    bPointAnalysis = true;
    ClickCell(vc, 5, 9);
    host.RedrawAllRegisters();
    EXPECT_EQ("Register - 'c' : (5, 9) = 905.000000", vc->GetTitle());
    // Register a is 16 x 8, so row 9 is past its last row and reads 0.
    EXPECT_EQ("Register - 'a' : (5, 9) = 0.000000", va->GetTitle());
}

TEST_F(ViewerGui, ReopeningAClosedRegisterGivesAFreshViewer)
{
    cRegister& reg = AddRegister(64, 64, "r1");
    cSimRegisterViewer* viewer = Open(reg);
    bPointAnalysis = true;
    ClickCell(viewer, 1, 2);
    nNumericOriginX = 20;
    nNumericOriginY = 30;
    viewer->Close();
    Flush();
    ASSERT_EQ(std::vector<int>{0}, host.closedSlots);

    bPointAnalysis = false;
    // Built straight into slot 0 without Open, as the frame would reopen the register.
    cSimRegisterViewer* again = new cSimRegisterViewer(parent, &host, &reg, 0);
    host.viewers[0] = again;
    EXPECT_EQ("Register - 'r1'", again->GetTitle());
    // After the close and the reopening, the shared numeric origin is back at 0, 0, and the title
    // is plain because point analysis is off.
    EXPECT_EQ(0, nNumericOriginX);
    EXPECT_EQ(0, nNumericOriginY);
}

} // namespace
