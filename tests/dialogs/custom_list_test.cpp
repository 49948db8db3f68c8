// CCustomList: each row drawn asks the parent for its text, and the row's
// colour tells selected from not, focused from not, enabled from disabled.

#include <algorithm>
#include <string>

#include "app/dialogs/control_messages.h"
#include "app/dialogs/custom_list.h"
#include "tests/dialogs/controls_fixture.h"

namespace corvane::dialogs_test {
namespace {

// Checks an owner-drawn list by what it asks for and by the pixels it leaves. A repaint makes the
// list send WM_DRAWITEM to its parent; the fixture's handler passes that to
// CCustomList::reflectDrawItem, and the drawing asks the parent for the row's text. The handler
// fills the text from the names vector and notes the row in asked. Tests change selection, focus
// or names, force a repaint, then read colours back at positions worked out from the fixed row
// height.
constexpr int kListId = 1041;
constexpr int kRowHeight = 18;
// Owner-drawn without LBS_HASSTRINGS, so the list box stores no text of its own.
// LBS_NOINTEGRALHEIGHT keeps it from shrinking to a whole number of rows.
constexpr DWORD kListStyle =
    WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT;

class CustomLists : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the lists are created, because a fixed-height owner-drawn list box asks
        // for its row height during creation. Returning true marks a message as answered with
        // result; false leaves it to the parent's usual handling.
        parent.react([this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
            if (message == WM_ROW_TEXT_WANTED) {
                auto* text = reinterpret_cast<std::string*>(wParam);
                asked.push_back(static_cast<int>(lParam));
                // Once false it stays false, so a single request with leftover text is enough to
                // fail the check.
                emptyWhenAsked = emptyWhenAsked && text->empty();
                // Row 3 is one past the three names and gets the placeholder. A negative row would
                // turn into a huge index and get it too.
                const auto row = static_cast<std::size_t>(lParam);
                *text = row < names.size() ? names[row] : "<NEW USER>";
                result = 0;
                return true;
            }
            if (message == WM_DRAWITEM) {
                result = CCustomList::reflectDrawItem(*reinterpret_cast<const DrawItemInfo*>(lParam)) ? 1 : 0;
                return true;
            }
            if (message == WM_MEASUREITEM) {
                reinterpret_cast<MeasureItemInfo*>(lParam)->itemHeight = kRowHeight;
                result = 1;
                return true;
            }
            return false;
        });
        ASSERT_NE(list.create(kListStyle, WS_EX_CLIENTEDGE, RECT{10, 10, 190, 130}, parent.hwnd(), kListId), 0u);
        ASSERT_NE(other.create(kListStyle, 0, RECT{200, 10, 230, 40}, parent.hwnd(), kListId + 1), 0u);
        // The bound is inclusive, so three names give four rows. Each is added with no text. Four
        // rows of 18 pixels take 72, so all of them fit in the list.
        for (std::size_t row = 0; row <= names.size(); ++row) sendMessage(list.hwnd(), LB_ADDSTRING, 0, 0);
        Mouse(parent.hwnd()).park();
        pump();
        // Forgets the rows asked for while the windows first painted.
        asked.clear();
    }
    void TearDown() override {
        list.destroy();
        other.destroy();
        pump();
    }

    void repaint() {
        invalidateRect(list.hwnd(), nullptr, true);
        // Paints at once instead of waiting for the queue, so asked and the pixels are current on
        // return.
        updateWindow(list.hwnd());
    }

    // A pixel of a row away from its text, in the list's client coordinates.
    COLORREF rowBackground(int row) {
        const Hdc dc = getDC(list.hwnd());
        // The sample is taken halfway down the row: row 1 is read at y = 18 + 9 = 27.
        const COLORREF colour = getPixel(dc, 170, row * kRowHeight + kRowHeight / 2);
        releaseDC(list.hwnd(), dc);
        return colour;
    }

    // The darkest channel value over a row: low where dark text is drawn.
    int darkestIn(int row) {
        const Hdc dc = getDC(list.hwnd());
        // Starts at the lightest value. The lowest of the three channels counts, so a strongly
        // coloured pixel is dark here too.
        int darkest = 255;
        for (int y = row * kRowHeight; y < (row + 1) * kRowHeight; ++y) {
            for (int x = 0; x < 120; ++x) {
                const COLORREF c = getPixel(dc, x, y);
                darkest = std::min({darkest, int{GetRValue(c)}, int{GetGValue(c)}, int{GetBValue(c)}});
            }
        }
        releaseDC(list.hwnd(), dc);
        return darkest;
    }

    TestParent parent{100, 300, 240, 150};
    CCustomList list;
    CCustomList other;
    std::vector<std::string> names{"alice", "bob", "carol"};
    std::vector<int> asked;
    bool emptyWhenAsked = true;
};

TEST_F(CustomLists, EveryRowDrawnAsksTheParentForItsText) {
    repaint();
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(emptyWhenAsked) << "the parent gets an empty text to fill";
    EXPECT_LT(darkestIn(3), 0x60) << "the last row's text is drawn";

    // The list keeps nothing: what it shows is the parent's data of now.
    names = {"dave"};
    asked.clear();
    // Deleted from the end, so that index 2 still means the same row after the first deletion. Two
    // rows then remain for one name, and row 1 shows the placeholder.
    sendMessage(list.hwnd(), LB_DELETESTRING, 3, 0);
    sendMessage(list.hwnd(), LB_DELETESTRING, 2, 0);
    repaint();
    EXPECT_EQ(asked, (std::vector<int>{0, 1}));
}

TEST_F(CustomLists, RowColoursFollowSelectionAndFocus) {
    sendMessage(list.hwnd(), LB_SETCURSEL, 1, 0);
    // The focus goes to a second list, so the first one keeps its selection but is not focused.
    setFocus(other.hwnd());
    repaint();
    EXPECT_EQ(rowBackground(0), CCustomList::kRowColour);
    EXPECT_EQ(rowBackground(1), CCustomList::kSelectedColour) << "selected without the focus";
    EXPECT_EQ(rowBackground(2), CCustomList::kRowColour);

    setFocus(list.hwnd());
    repaint();
    EXPECT_EQ(rowBackground(1), CCustomList::kSelectedFocusedColour) << "selected with the focus";
    EXPECT_EQ(rowBackground(0), CCustomList::kRowColour);
}

TEST_F(CustomLists, ADisabledListDrawsItsRowsWhiteWithGreyText) {
    // A row is selected first; otherwise a plain row colour would prove nothing about the disabled
    // state.
    sendMessage(list.hwnd(), LB_SETCURSEL, 1, 0);
    enableWindow(list.hwnd(), false);
    repaint();
    EXPECT_EQ(rowBackground(1), CCustomList::kRowColour) << "no selection colour while disabled";
    const int darkest = darkestIn(0);
    EXPECT_LT(darkest, 0xFF) << "the text is drawn";
    EXPECT_GE(darkest, 0x99) << "in grey, never darker";
}

TEST_F(CustomLists, ReflectionLeavesOtherControlsToTheParent) {
    DrawItemInfo item;
    // Each refusal is tried for one reason alone: first a wrong control type with a real list's
    // handle, then the right type with a foreign handle.
    item.ctlType = ODT_BUTTON;
    item.hwndItem = list.hwnd();
    EXPECT_FALSE(CCustomList::reflectDrawItem(item)) << "not a list row";
    item.ctlType = ODT_LISTBOX;
    item.hwndItem = parent.hwnd();
    EXPECT_FALSE(CCustomList::reflectDrawItem(item)) << "not a CCustomList";
    // Both were turned down before any row text was requested.
    EXPECT_TRUE(asked.empty());
}

}  // namespace
}  // namespace corvane::dialogs_test
