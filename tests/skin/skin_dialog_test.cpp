// SkinDialog, RepositionSkin and RemoveSkin on a real dialog with VetchDraw
// (border 4, corner extension 9, title bar 19): where the controls, the
// title bar and the eight border pieces end up, and when the skin goes.

#include "tests/skin/skin_fixture.h"

#include "app/skin/frame.h"

namespace corvane::skin_test {
namespace {

// What one border window must look like; expectPieces compares it with the live window. Right and
// bottom are exclusive, so {0, 4, 4, 13} is 4 wide and 9 high.
struct PieceWindow {
    RECT rect;  // in the dialog's client coordinates
    int id;
    int type;
    int corner;
};

// The border windows of a 300 x 200 dialog, in the order they are made:
// each corner with its two arms, then the edges 5, 6, 8, 7.
const std::vector<PieceWindow> kPieces300x200 = {
    {{0, 0, 4, 4}, 32642, 1, 1},         {{0, 4, 4, 13}, 32642, 8, 1},         {{4, 0, 13, 4}, 32642, 5, 1},
    {{296, 196, 300, 200}, 32642, 3, 3}, {{296, 187, 300, 196}, 32642, 7, 3}, {{287, 196, 296, 200}, 32642, 6, 3},
    {{296, 0, 300, 4}, 32643, 2, 2},     {{296, 4, 300, 13}, 32643, 7, 2},     {{287, 0, 296, 4}, 32643, 5, 2},
    {{0, 196, 4, 200}, 32643, 4, 4},     {{0, 187, 4, 196}, 32643, 8, 4},      {{4, 196, 13, 200}, 32643, 6, 4},
    {{13, 0, 287, 4}, 32645, 5, 5},      {{13, 196, 287, 200}, 32645, 6, 6},   {{0, 13, 4, 187}, 32644, 8, 8},
    {{296, 13, 300, 187}, 32644, 7, 7},
};

// The dialog's children after its own controls and its title bar.
std::vector<Hwnd> borderWindows(Hwnd dialog) {
    // Depends on children being listed in creation order: label, buttons, title bar, then border
    // windows. If there is no title bar, the expectation fails and an empty list comes back,
    // because stepping one past end() would be undefined.
    std::vector<Hwnd> all = childWindows(dialog);
    const auto titleBar = std::find(all.begin(), all.end(), getDlgItem(dialog, kTitleBarId));
    EXPECT_NE(titleBar, all.end());
    return std::vector<Hwnd>(titleBar == all.end() ? all.end() : titleBar + 1, all.end());
}

// A failed ASSERT leaves only this helper, so the calling test carries on after it.
void expectPieces(Hwnd dialog, const std::vector<PieceWindow>& expected) {
    const std::vector<Hwnd> pieces = borderWindows(dialog);
    // The sizes must match before the loop, which indexes both lists with the same i.
    ASSERT_EQ(pieces.size(), expected.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE("border window " + std::to_string(i));
        EXPECT_EQ(rectInParent(pieces[i]), expected[i].rect);
        EXPECT_EQ(getDlgCtrlId(pieces[i]), expected[i].id);
        EXPECT_TRUE(isWindowVisible(pieces[i]));
        // The cast gives null when the handle belongs to some other kind of window, so it is
        // asserted before type() and the rest are read.
        const auto* frame = dynamic_cast<const CFrame*>(windowFromHandle(pieces[i]));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->type(), expected[i].type);
        EXPECT_EQ(frame->cornerType(), expected[i].corner);
        EXPECT_FALSE(frame->resizable());
    }
}

using SkinDialogTest = SkinTest;

TEST_F(SkinDialogTest, ShiftsTheControlsByTheLeftBorderAndTheTitleBarBelowTheTopBorder) {
    SampleDialog& dialog = openDialog();
    // The positions are read before skinning because the expectations below are offsets from them.
    const RECT labelBefore = rectInParent(dialog.label());
    std::vector<RECT> buttonsBefore;
    for (const SampleButton& sample : sampleButtons()) buttonsBefore.push_back(rectInParent(dialog.control(sample.id)));

    ASSERT_NE(registry_.SkinDialog(dialog.hwnd(), "Sample", false), nullptr);

    const RECT label = rectInParent(dialog.label());
    // The vertical shift is 4 for the top border plus 19 for the title bar. The label goes from
    // {20, 20, 280, 40} to {24, 43, 284, 63}.
    EXPECT_EQ(label, (RECT{labelBefore.left + 4, labelBefore.top + 23, labelBefore.right + 4, labelBefore.bottom + 23}));
    for (std::size_t i = 0; i < sampleButtons().size(); ++i) {
        const RECT& before = buttonsBefore[i];
        EXPECT_EQ(rectInParent(dialog.control(sampleButtons()[i].id)),
                  (RECT{before.left + 4, before.top + 23, before.right + 4, before.bottom + 23}));
    }
}

TEST_F(SkinDialogTest, LaysTheTitleBarAlongTheTopWithItsThreeButtons) {
    SampleDialog& dialog = openDialog();
    CTitleBar* titleBar = registry_.SkinDialog(dialog.hwnd(), "Sample title", false);
    ASSERT_NE(titleBar, nullptr);
    const Hwnd bar = titleBar->hwnd();
    EXPECT_EQ(getDlgItem(dialog.hwnd(), kTitleBarId), bar);
    // The bar fits between the side borders, from 4 to 300 - 4 = 296, and runs from 4 down to 4 +
    // 19 = 23.
    EXPECT_EQ(rectInParent(bar), (RECT{4, 4, 296, 23}));
    EXPECT_EQ(getWindowText(bar), "Sample title");
    EXPECT_TRUE(isWindowVisible(bar));

    // The title bar's own layout from VetchDraw, in its client coordinates.
    EXPECT_EQ(rectInParent(getDlgItem(bar, kSystemMenuButtonId)), (RECT{3, 2, 19, 18}));
    EXPECT_EQ(getWindowText(getDlgItem(bar, kSystemMenuButtonId)), "SystemMenu");
    // The bar is 292 wide, so the 16 pixel close button ends 2 pixels before its right end.
    EXPECT_EQ(rectInParent(getDlgItem(bar, kCloseButtonId)), (RECT{274, 2, 290, 18}));
    EXPECT_EQ(getWindowText(getDlgItem(bar, kCloseButtonId)), "X");
    // Only the main window's title bar places its minimize button.
    const RECT minimize = rectInParent(getDlgItem(bar, kMinimizeButtonId));
    EXPECT_EQ(minimize.right - minimize.left, 0);
    EXPECT_EQ(minimize.bottom - minimize.top, 0);

    // The caption buttons flag of VetchDraw gives the dialog a system menu and a minimize command.
    const auto style = static_cast<DWORD>(getWindowLong(dialog.hwnd(), GWL_STYLE));
    // Comparing the masked style with both bits requires both to be set; a plain non-zero test
    // would pass with just one.
    EXPECT_EQ(style & (WS_SYSMENU | WS_MINIMIZEBOX), WS_SYSMENU | WS_MINIMIZEBOX);
    // The plug-in's record says resizable; skinning clears it for good.
    EXPECT_EQ(vetchDraw().GetFrameBorderInfo()->resizable, 0);
}

TEST_F(SkinDialogTest, TheMainWindowsTitleBarPlacesItsMinimizeButton) {
    SampleDialog& dialog = openDialog();
    CTitleBar* titleBar = registry_.SkinDialog(dialog.hwnd(), "Corvane", true);
    ASSERT_NE(titleBar, nullptr);
    EXPECT_TRUE(titleBar->isMain());
    // The button is 16 pixels wide and ends at 274, exactly where the close button starts.
    EXPECT_EQ(rectInParent(getDlgItem(titleBar->hwnd(), kMinimizeButtonId)), (RECT{258, 2, 274, 18}));
    EXPECT_EQ(getWindowText(getDlgItem(titleBar->hwnd(), kMinimizeButtonId)), "_");
}

// Four corners of three windows each and four edges make sixteen border windows. The top edge, for
// instance, runs from 13 to 300 - 13 = 287.
TEST_F(SkinDialogTest, EightBorderPiecesWithTheirArmsLineTheEdgesInCreationOrder) {
    SampleDialog& dialog = openDialog();
    ASSERT_NE(registry_.SkinDialog(dialog.hwnd(), "Sample", false), nullptr);
    // Each corner covers 13 x 13 (border 4 + extension 9); the edges start 13 pixels from each corner.
    expectPieces(dialog.hwnd(), kPieces300x200);
    // The registry counts skins, not windows: the title bar and its sixteen border windows are one
    // entry.
    EXPECT_EQ(registry_.size(), 1u);
}

TEST_F(SkinDialogTest, BorderPiecesPaintThroughDrawFrameWithTheirCornersType) {
    SampleDialog& dialog = openSkinnedDialog();
    const std::vector<Hwnd> pieces = borderWindows(dialog.hwnd());
    ASSERT_EQ(pieces.size(), kPieces300x200.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Clearing before each repaint leaves only this piece's call in the record, so the count
        // of one below also shows that no other piece painted.
        drawRecord().clear();
        invalidateRect(pieces[i], nullptr, true);
        updateWindow(pieces[i]);
        ASSERT_EQ(drawRecord().frames.size(), 1u) << "border window " << i;
        const FrameCall& call = drawRecord().frames.front();
        const RECT& r = kPieces300x200[i].rect;
        EXPECT_EQ(call.piece, kPieces300x200[i].type);
        EXPECT_EQ(call.corner, kPieces300x200[i].corner);
        // DrawFrame gets the rectangle in the piece's own coordinates, starting at 0, 0. The piece
        // at {296, 187, 300, 196} is therefore expected to pass {0, 0, 4, 9}.
        EXPECT_EQ(call.rect.left, 0);
        EXPECT_EQ(call.rect.top, 0);
        EXPECT_EQ(call.rect.right, r.right - r.left);
        EXPECT_EQ(call.rect.bottom, r.bottom - r.top);
    }
}

// Skinning twice neither replaces the first skin nor is refused. The offsets add up to 2 x 4 = 8
// and 2 x 23 = 46, and both skins stay registered.
TEST_F(SkinDialogTest, ASecondSkinShiftsTheControlsAgain) {
    SampleDialog& dialog = openDialog();
    const RECT before = rectInParent(dialog.label());
    ASSERT_NE(registry_.SkinDialog(dialog.hwnd(), "Once", false), nullptr);
    ASSERT_NE(registry_.SkinDialog(dialog.hwnd(), "Twice", false), nullptr);
    EXPECT_EQ(rectInParent(dialog.label()).left, before.left + 8);
    EXPECT_EQ(rectInParent(dialog.label()).top, before.top + 46);
    EXPECT_EQ(registry_.size(), 2u);
}

TEST_F(SkinDialogTest, RepositionSkinPlacesThePiecesOnTheNewSize) {
    SampleDialog& dialog = openDialog();
    ASSERT_NE(registry_.SkinDialog(dialog.hwnd(), "Sample", false), nullptr);
    // moveWindow sets position and size together, so the current left and top are passed back to
    // change the size alone.
    const RECT outer = getWindowRect(dialog.hwnd());
    moveWindow(dialog.hwnd(), outer.left, outer.top, 400, 260, true);
    // Until asked, the pieces stay where they were.
    expectPieces(dialog.hwnd(), kPieces300x200);

    registry_.RepositionSkin(dialog.hwnd());
    // Corners keep their size and follow the new right and bottom, while the edges stretch: the
    // top one now ends at 400 - 13 = 387. Ids, types and order are as before.
    const std::vector<PieceWindow> pieces400x260 = {
        {{0, 0, 4, 4}, 32642, 1, 1},         {{0, 4, 4, 13}, 32642, 8, 1},         {{4, 0, 13, 4}, 32642, 5, 1},
        {{396, 256, 400, 260}, 32642, 3, 3}, {{396, 247, 400, 256}, 32642, 7, 3}, {{387, 256, 396, 260}, 32642, 6, 3},
        {{396, 0, 400, 4}, 32643, 2, 2},     {{396, 4, 400, 13}, 32643, 7, 2},     {{387, 0, 396, 4}, 32643, 5, 2},
        {{0, 256, 4, 260}, 32643, 4, 4},     {{0, 247, 4, 256}, 32643, 8, 4},      {{4, 256, 13, 260}, 32643, 6, 4},
        {{13, 0, 387, 4}, 32645, 5, 5},      {{13, 256, 387, 260}, 32645, 6, 6},   {{0, 13, 4, 247}, 32644, 8, 8},
        {{396, 13, 400, 247}, 32644, 7, 7},
    };
    expectPieces(dialog.hwnd(), pieces400x260);
    // The title bar keeps the width it was made with.
    EXPECT_EQ(rectInParent(getDlgItem(dialog.hwnd(), kTitleBarId)), (RECT{4, 4, 296, 23}));
}

TEST_F(SkinDialogTest, RepositionSkinOfAnUnskinnedDialogChangesNothing) {
    SampleDialog& dialog = openDialog();
    // Comparing the handle lists in order shows that no child was added, removed or reordered.
    const std::vector<Hwnd> before = childWindows(dialog.hwnd());
    registry_.RepositionSkin(dialog.hwnd());
    EXPECT_EQ(childWindows(dialog.hwnd()), before);
}

TEST_F(SkinDialogTest, DestroyingTheTitleBarRemovesTheSkinWithItsBorderWindows) {
    SampleDialog& dialog = openDialog();
    CTitleBar* titleBar = registry_.SkinDialog(dialog.hwnd(), "Sample", false);
    ASSERT_NE(titleBar, nullptr);
    // The handles are collected while the title bar exists, since borderWindows needs it to tell
    // where the pieces begin.
    const std::vector<Hwnd> pieces = borderWindows(dialog.hwnd());
    ASSERT_EQ(registry_.size(), 1u);
    ASSERT_NE(registry_.frameSetOf(titleBar), nullptr);

    // Only the title bar's window is destroyed and RemoveSkin is not called, so the removal has to
    // follow from the window's destruction.
    destroyWindow(titleBar->hwnd());
    EXPECT_EQ(registry_.size(), 0u);
    for (Hwnd piece : pieces) EXPECT_FALSE(isWindow(piece));
    // The dialog and its own controls stay.
    EXPECT_TRUE(isWindow(dialog.label()));
    // The one is the label; with the three buttons that leaves four children.
    EXPECT_EQ(childWindows(dialog.hwnd()).size(), 1 + sampleButtons().size());
}

TEST_F(SkinDialogTest, DestroyingTheDialogRemovesItsSkinOnly) {
    SampleDialog& first = openDialog();
    // The second dialog starts at x 450, clear of the first, which spans 100 to 400.
    SampleDialog& second = openDialog(SampleDialog::sampleTemplate(450, 80, 300, 200));
    CTitleBar* firstBar = registry_.SkinDialog(first.hwnd(), "First", false);
    CTitleBar* secondBar = registry_.SkinDialog(second.hwnd(), "Second", false);
    ASSERT_NE(firstBar, nullptr);
    ASSERT_NE(secondBar, nullptr);

    first.destroy();
    EXPECT_EQ(registry_.size(), 1u);
    EXPECT_EQ(registry_.frameSetOf(firstBar), nullptr);
    // Asserted rather than expected because the next line dereferences the result.
    ASSERT_NE(registry_.frameSetOf(secondBar), nullptr);
    EXPECT_EQ(registry_.frameSetOf(secondBar)->dialog(), second.hwnd());
    EXPECT_EQ(getWindowText(secondBar->hwnd()), "Second");
}

TEST_F(SkinDialogTest, RemoveSkinOfAnUnknownTitleBarDoesNothing) {
    SampleDialog& dialog = openDialog();
    ASSERT_NE(registry_.SkinDialog(dialog.hwnd(), "Sample", false), nullptr);
    SkinRegistry other(host_);
    // This title bar is built on another registry and never passed through SkinDialog, so
    // registry_ has no skin for it.
    CTitleBar stranger(other, false);
    registry_.RemoveSkin(&stranger);
    registry_.RemoveSkin(nullptr);
    EXPECT_EQ(registry_.size(), 1u);
    // The windows are counted as well as the entries, so a removal that kept the entry but
    // destroyed pieces would be noticed.
    EXPECT_EQ(borderWindows(dialog.hwnd()).size(), kPieces300x200.size());
}

TEST_F(SkinDialogTest, TheRegistryTakesItsSkinsDownWithIt) {
    SampleDialog& dialog = openDialog();
    std::vector<Hwnd> skinWindows;
    {
        // The inner scope ends this registry while the dialog lives on, so the windows can only
        // disappear through the registry's destruction. Their handles are kept outside the scope
        // for checking afterwards.
        SkinRegistry shortLived(host_);
        CTitleBar* titleBar = shortLived.SkinDialog(dialog.hwnd(), "Sample", false);
        ASSERT_NE(titleBar, nullptr);
        skinWindows = borderWindows(dialog.hwnd());
        skinWindows.push_back(titleBar->hwnd());
    }
    for (Hwnd hwnd : skinWindows) EXPECT_FALSE(isWindow(hwnd));
    EXPECT_EQ(childWindows(dialog.hwnd()).size(), 1 + sampleButtons().size());
}

// Without a graphics plug-in, or with one that has no frame record, nothing is dressed.
struct UnskinnedCase {
    // Serves both as the test's name suffix and as the text printed for a failing case.
    const char* name;
    bool withPlugin;
};

// GoogleTest finds this by argument-dependent lookup; without it, a failure would show the struct
// as raw bytes.
void PrintTo(const UnskinnedCase& c, std::ostream* out) { *out << c.name; }

// SkinTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SkinDialogWithoutSkin : public SkinTest, public ::testing::WithParamInterface<UnskinnedCase> {};

TEST_P(SkinDialogWithoutSkin, ReturnsNullAndChangesNothing) {
    // Works on a copy, so clearing the export does not affect the binding shared by the other
    // tests. It is declared before the host that gets its address, and so outlives it.
    GraphicsPlugin withoutFrames = vetchDraw();
    withoutFrames.GetFrameBorderInfo = nullptr;
    // A separate host is needed because the fixture's host_ already uses the recording binding.
    // When use() is not called, this is the case without a plug-in.
    GraphicsHost host(&mainWindowObject_);
    if (GetParam().withPlugin) host.use(&withoutFrames);
    SkinRegistry registry(host);

    SampleDialog& dialog = openDialog();
    const std::vector<Hwnd> children = childWindows(dialog.hwnd());
    std::vector<RECT> rects;
    for (Hwnd child : children) rects.push_back(rectInParent(child));
    // A successful skin adds style bits, so an unchanged style shows that SkinDialog gave up
    // before touching the dialog.
    const auto style = getWindowLong(dialog.hwnd(), GWL_STYLE);

    EXPECT_EQ(registry.SkinDialog(dialog.hwnd(), "Sample", false), nullptr);
    EXPECT_EQ(registry.size(), 0u);
    EXPECT_EQ(childWindows(dialog.hwnd()), children);
    for (std::size_t i = 0; i < children.size(); ++i) EXPECT_EQ(rectInParent(children[i]), rects[i]);
    EXPECT_EQ(getWindowLong(dialog.hwnd(), GWL_STYLE), style);
    EXPECT_EQ(getDlgItem(dialog.hwnd(), kTitleBarId), 0u);
}

// The lambda turns each name into a test name suffix, which may hold only letters, digits and
// underscores and must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Cases, SkinDialogWithoutSkin,
                         ::testing::Values(UnskinnedCase{"NoGraphicsPlugin", false},
                                           UnskinnedCase{"NoFrameRecord", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane::skin_test
