// The owner-drawn list box, the drop-down list and the vertical scroll bar,
// driven by real mouse and key input.

#include "gui_fixture.h"
#include "platform/controls.h"

namespace gui_test {
namespace {

// Hosts the controls in a popup that plays the owner's part: its reaction answers the measuring
// and drawing requests and keeps a copy of each drawing request in drawn. Tests send control
// messages or real input, then compare the control's answers with the WM_COMMAND and WM_VSCROLL
// notices in the log. ScrollBars builds on this fixture and adds a vertical bar with a known
// range. Programmatic changes are expected to send no notices, so the log shows just what the
// user's input caused.
class ListControls : public ::testing::Test {
protected:
    void SetUp() override {
        top = guard.add(loggedWindow(log, popupSpec(100, 100, 400, 300), [this](Hwnd, UINT message, WPARAM, LPARAM lParam, bool& handled) -> LRESULT {
            if (message == WM_MEASUREITEM) {
                // The answer goes back through the structure that lParam points to. The row
                // positions in the tests all rest on this height of 20.
                reinterpret_cast<MeasureItemInfo*>(lParam)->itemHeight = 20;
                handled = true;
                return 1;
            }
            if (message == WM_DRAWITEM) {
                const auto* item = reinterpret_cast<const DrawItemInfo*>(lParam);
                // Copied, because the structure belongs to the sender and need not outlive the
                // message.
                drawn.push_back(*item);
                fillSolidRect(item->hdc, &item->rcItem, (item->itemState & ODS_SELECTED) ? 0xFF9999 : 0xFFFFFF);
                handled = true;
                return 1;
            }
            // handled is still false here, so this value is ignored and the default procedure
            // answers.
            return 0;
        }));
        // Made after the parent, whose reaction must be in place when the list asks for its row
        // height. LBS_NOINTEGRALHEIGHT keeps the height as given instead of trimming it to whole
        // rows.
        list = createWindow(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                            10, 10, 150, 100, top, 1000);
        ASSERT_NE(list, 0u);
        pump();
        log.clear();
    }

    // Notices of all controls end up in one log, so they are sorted out by the control's handle in
    // lParam. The code is in the high word of wParam.
    std::vector<int> notificationsOf(Hwnd control) const {
        std::vector<int> codes;
        for (const Logged& command : log.of(WM_COMMAND)) {
            if (static_cast<Hwnd>(command.lParam) == control) codes.push_back(hiWord(command.wParam));
        }
        return codes;
    }

    // The log and drawn stand before the guard because the parent's procedure uses both and may
    // still run while the guard destroys the windows.
    MessageLog log{{WM_COMMAND, WM_VSCROLL}};
    std::vector<DrawItemInfo> drawn;
    WindowGuard guard;
    Hwnd top = 0, list = 0;
};

TEST_F(ListControls, ListBoxRowsAreDrawnByTheParentWithTheirItemDataAndState) {
    for (std::uintptr_t data : {100u, 200u, 300u}) {
        // An owner-drawn list without LBS_HASSTRINGS keeps lParam itself as the item's data and
        // does not read it as text.
        sendMessage(list, LB_ADDSTRING, 0, static_cast<LPARAM>(data));
    }
    EXPECT_EQ(sendMessage(list, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(sendMessage(list, LB_GETITEMHEIGHT, 0, 0), 20) << "from the parent's WM_MEASUREITEM";
    EXPECT_EQ(sendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
    // Paints at once, so the drawing requests are there to be counted in the next line.
    updateWindow(list);
    ASSERT_EQ(drawn.size(), 3u);
    for (UINT i = 0; i < 3; ++i) {
        EXPECT_EQ(drawn[i].ctlType, ODT_LISTBOX);
        EXPECT_EQ(drawn[i].ctlId, 1000u);
        EXPECT_EQ(drawn[i].itemId, i);
        EXPECT_EQ(drawn[i].itemData, 100u * (i + 1));
        // Row 1, for example, covers 20 to 40 from top to bottom over the full width of 150.
        EXPECT_EQ(drawn[i].rcItem, (RECT{0, static_cast<int>(20 * i), 150, static_cast<int>(20 * i + 20)}));
        EXPECT_EQ(drawn[i].itemState, 0u);
    }

    // A click on the second row selects it and tells the parent once.
    drawn.clear();
    const RECT rect = getWindowRect(list);
    // 25 pixels down falls into row 1, which covers 20 to 39.
    Mouse(top).click(POINT{rect.left + 20, rect.top + 25});
    EXPECT_EQ(sendMessage(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(notificationsOf(list), (std::vector<int>{LBN_SELCHANGE}));
    updateWindow(list);
    ASSERT_EQ(drawn.size(), 3u);
    // The click gave the list the focus too, so the selected row carries both flags.
    EXPECT_EQ(drawn[1].itemState, ODS_SELECTED | ODS_FOCUS);
    EXPECT_EQ(drawn[0].itemState, 0u);

    typeKey(top, Qt::Key_Down);
    EXPECT_EQ(sendMessage(list, LB_GETCURSEL, 0, 0), 2);
    typeKey(top, Qt::Key_Down);
    EXPECT_EQ(sendMessage(list, LB_GETCURSEL, 0, 0), 2) << "the last row stays selected";
    // One notice from the click and one from the first Down. The second Down changed nothing and
    // sent none.
    EXPECT_EQ(notificationsOf(list), (std::vector<int>{LBN_SELCHANGE, LBN_SELCHANGE}));

    log.clear();
    EXPECT_EQ(sendMessage(list, LB_SETCURSEL, 0, 0), 0);
    EXPECT_TRUE(notificationsOf(list).empty()) << "setting the selection sends nothing";
    EXPECT_EQ(sendMessage(list, LB_GETITEMDATA, 2, 0), 300);
    EXPECT_EQ(sendMessage(list, LB_GETITEMDATA, 3, 0), LB_ERR);
    // An index past the end fails and also removes the selection, as the next line shows.
    EXPECT_EQ(sendMessage(list, LB_SETCURSEL, 7, 0), LB_ERR);
    EXPECT_EQ(sendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);

    // Without the focus a selected row loses its focus state.
    sendMessage(list, LB_SETCURSEL, 0, 0);
    setFocus(top);
    drawn.clear();
    updateWindow(list);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0].itemState, ODS_SELECTED);
}

TEST_F(ListControls, AListMadeTallerShowsTheRowsItHadScrolledAway) {
    // A list that gets its size only after its rows and selection, as a
    // dialog's list does when it is laid out after it was filled.
    const Hwnd late = createWindow(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT,
                                   200, 10, 150, 0, top, 1001);
    // The height is still zero, yet selecting row 3 scrolls as if one row were visible, which
    // makes 3 the top row.
    for (int i = 0; i < 4; ++i) sendMessage(late, LB_ADDSTRING, 0, 0);
    sendMessage(late, LB_SETCURSEL, 3, 0);
    EXPECT_EQ(sendMessage(late, LB_GETTOPINDEX, 0, 0), 3) << "the selection was scrolled into the one row";
    // 100 pixels hold five rows of 20, more than the four there are, so no row may stay scrolled
    // away.
    moveWindow(late, 200, 10, 150, 100, true);
    EXPECT_EQ(sendMessage(late, LB_GETTOPINDEX, 0, 0), 0) << "all four rows fit";
    // 40 pixels hold two rows. Selecting row 3 shows rows 2 and 3.
    moveWindow(late, 200, 10, 150, 40, true);
    sendMessage(late, LB_SETCURSEL, 3, 0);
    EXPECT_EQ(sendMessage(late, LB_GETTOPINDEX, 0, 0), 2);
    // With 60 pixels a third row fits. The top moves back by just one, to show rows 1 to 3 without
    // a gap below.
    moveWindow(late, 200, 10, 150, 60, true);
    EXPECT_EQ(sendMessage(late, LB_GETTOPINDEX, 0, 0), 1) << "as far as needed to fill the list";
    destroyWindow(late);
}

TEST_F(ListControls, DropDownListOpensOnAClickAndAClickOnARowSelectsIt) {
    const Hwnd combo = createWindow(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 200, 10,
                                    120, 24, top, 1001);
    for (const char* text : {"One", "Two", "Three"}) sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // Selecting from the program sets the text but sends no notice, which is checked just below.
    sendMessage(combo, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(getWindowText(combo), "One");
    EXPECT_TRUE(notificationsOf(combo).empty());

    Mouse mouse(top);
    mouse.click(centreOf(combo));
    EXPECT_EQ(sendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 1);
    const RECT box = getWindowRect(combo);
    // The list starts one pixel below the box and its rows are 18 high. Skipping two rows and
    // adding 9 hits the middle of the third.
    mouse.click(POINT{box.left + 10, box.bottom + 1 + 2 * 18 + 9});  // the third row
    EXPECT_EQ(sendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_EQ(sendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(getWindowText(combo), "Three");
    // The list closes before the new selection is announced.
    EXPECT_EQ(notificationsOf(combo), (std::vector<int>{CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELCHANGE}));

    // A click elsewhere closes the list and changes nothing.
    log.clear();
    mouse.click(centreOf(combo));
    // A spot in the popup that no control covers: the list box ends at y 210 and the combo box
    // lies further right.
    mouse.click(POINT{150, 350});
    EXPECT_EQ(sendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_EQ(sendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(notificationsOf(combo), (std::vector<int>{CBN_DROPDOWN, CBN_CLOSEUP}));

    log.clear();
    // The closed combo box still has the focus, so Up moves the selection from 2 to 1 without
    // opening the list.
    typeKey(top, Qt::Key_Up);
    EXPECT_EQ(sendMessage(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(notificationsOf(combo), (std::vector<int>{CBN_SELCHANGE}));
    char text[16] = {};
    // The answer is the length without the closing null, which the buffer must also have room for.
    EXPECT_EQ(sendMessage(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 3);
    EXPECT_STREQ(text, "Two");
}

TEST_F(ListControls, ADropDownListGivenTheHeightOfItsOpenedListKeepsItsFaceAndOpensJustUnderIt) {
    // A layout hands a drop-down list the room of its opened list, as dialogs lay it out.
    const Hwnd combo = createWindow(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 200, 10,
                                    120, 180, top, 1001);
    for (const char* text : {"One", "Two", "Three"}) sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    const RECT box = getWindowRect(combo);
    const int face = box.bottom - box.top;
    EXPECT_GE(face, 18);
    EXPECT_LE(face, 26);
    // What lies under the face is not covered by it.
    const Hwnd below = createWindow(0, "BUTTON", "Below", WS_CHILD | WS_VISIBLE, 200, 10 + face + 2, 120, 20, top, 1002);
    EXPECT_EQ(windowFromPoint(centreOf(below)), below);

    Mouse mouse(top);
    mouse.click(centreOf(combo));
    ASSERT_EQ(sendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 1);
    mouse.click(POINT{box.left + 10, box.bottom + 1 + 2 * 18 + 9});  // the third row, just under the face
    EXPECT_EQ(sendMessage(combo, CB_GETCURSEL, 0, 0), 2);

    // Moved again with the same room, it keeps its face; a larger font makes a taller one.
    moveWindow(combo, 200, 10, 120, 180, true);
    EXPECT_EQ(getWindowRect(combo).bottom - getWindowRect(combo).top, face);
    const Hfont large = createFont(30, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                                   CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH, "Arial");
    sendMessage(combo, WM_SETFONT, static_cast<WPARAM>(large), 1);
    EXPECT_EQ(getWindowRect(combo).bottom - getWindowRect(combo).top, 36);
    destroyWindow(combo);
    deleteObject(large);
}

TEST_F(ListControls, ADropDownListAtTheFootOfTheScreenOpensAboveItsFace) {
    const int screen = getSystemMetrics(SM_CYSCREEN);
    WindowGuard low;
    const Hwnd bottom = low.add(createWindow(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 100, screen - 40, 200, 40, 0, 0));
    const Hwnd combo = createWindow(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 5, 150, 120,
                                    bottom, 1003);
    for (const char* text : {"One", "Two", "Three"}) sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    const RECT box = getWindowRect(combo);
    Mouse mouse(bottom);
    mouse.click(centreOf(combo));
    ASSERT_EQ(sendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 1);
    // Three rows and the list's edge end at the face's top.
    const int listTop = box.top - (3 * 18 + 2);
    Mouse(top).click(POINT{box.left + 10, listTop + 1 + 0 * 18 + 9});
    EXPECT_EQ(sendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_EQ(sendMessage(combo, CB_GETCURSEL, 0, 0), 0) << "the first row, above the face";
}

// Adds a bar 20 wide and 200 high, with range 0 to 99 and page 10, so that positions run from 0 to
// 90.
class ScrollBars : public ListControls {
protected:
    void SetUp() override {
        // The base must run first, since it creates the parent of the bar.
        ListControls::SetUp();
        bar = createWindow(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 300, 10, 20, 200, top, 1002);
        ScrollInfo info;
        // The mask says which members count; all three are needed to give the bar a known state.
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        info.nMax = 99;
        info.nPage = 10;
        info.nPos = 0;
        setScrollInfo(bar, SB_CTL, info, true);
        log.clear();
    }
    // Turns the logged messages into pairs of scroll code and position, and checks on the way that
    // each came from this bar.
    std::vector<std::pair<int, int>> scrolls() const {
        std::vector<std::pair<int, int>> result;
        for (const Logged& scroll : log.of(WM_VSCROLL)) {
            EXPECT_EQ(static_cast<Hwnd>(scroll.lParam), bar);
            result.emplace_back(loWord(scroll.wParam), hiWord(scroll.wParam));
        }
        return result;
    }
    // Screen point in the middle of the bar's width, y pixels below its top.
    POINT at(int y) const {
        const RECT rect = getWindowRect(bar);
        return POINT{rect.left + 10, rect.top + y};
    }
    Hwnd bar = 0;
};

TEST_F(ScrollBars, ArrowsAndTrackSendLineAndPageCodes) {
    struct Case {
        int y;
        int code;
    };
    // The arrows take 20 pixels at each end, so 5 and 195 hit them. At position 0 the thumb covers
    // 20 to 35, which leaves 150 in the track below it.
    for (const Case& c : {Case{5, SB_LINEUP}, Case{195, SB_LINEDOWN}, Case{150, SB_PAGEDOWN}}) {
        log.clear();
        Mouse(top).click(at(c.y));
        // Each click gives its code and then SB_ENDSCROLL. The position part is 0, as only the
        // thumb codes carry one.
        EXPECT_EQ(scrolls(), (std::vector<std::pair<int, int>>{{c.code, 0}, {SB_ENDSCROLL, 0}})) << "at y " << c.y;
    }
    // Position 90 puts the thumb at 20 + 144 = 164, so a click at 40 is now above it.
    setScrollPos(bar, SB_CTL, 90, true);
    log.clear();
    Mouse(top).click(at(40));  // above the thumb, now at the bottom
    EXPECT_EQ(scrolls(), (std::vector<std::pair<int, int>>{{SB_PAGEUP, 0}, {SB_ENDSCROLL, 0}}));
}

TEST_F(ScrollBars, DraggingTheThumbTracksAndEndsWithItsPosition) {
    // Track 20..180 (160 pixels), thumb 16 pixels, 144 pixels for positions 0..90.
    Mouse mouse(top);
    // 25 is inside the thumb, 5 pixels below its top. The press alone sends nothing; the first
    // code comes with the first move.
    mouse.press(at(25));
    // 72 of 144 pixels is half the way, so the position is 45.
    mouse.move(at(25 + 72));
    // 500 pixels would be far beyond the last position, so the value is held at 90.
    mouse.move(at(25 + 500));  // far below: the end
    mouse.release(at(25 + 500));
    const auto codes = scrolls();
    ASSERT_EQ(codes.size(), 4u);
    EXPECT_EQ(codes[0], std::make_pair(SB_THUMBTRACK, 45));
    EXPECT_EQ(codes[1], std::make_pair(SB_THUMBTRACK, 90));
    EXPECT_EQ(codes[2], std::make_pair(SB_THUMBPOSITION, 90));
    EXPECT_EQ(codes[3], std::make_pair(SB_ENDSCROLL, 0));
    EXPECT_EQ(getScrollPos(bar, SB_CTL), 0) << "the parent moves the position, not the bar";
}

TEST_F(ScrollBars, ARightAlignedBarTakesTheSystemWidthAtTheRightEdge) {
    const int width = getSystemMetrics(SM_CXVSCROLL);
    ASSERT_GT(width, 0);
    const Hwnd empty = createWindow(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT | SBS_RIGHTALIGN, 0, 0, 0, 0,
                                    top, 1003);
    // A width of 0 is replaced by the system width, while the height of 0 is kept.
    EXPECT_EQ(getClientRect(empty), (RECT{0, 0, width, 0}));
    const Hwnd wide = createWindow(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT | SBS_RIGHTALIGN, 100, 10, 80,
                                   120, top, 1004);
    const RECT topRect = getWindowRect(top);
    const RECT rect = getWindowRect(wide);
    // The given box runs from 100 to 180. The right edge stays there, and the left edge moves to
    // fit the system width.
    EXPECT_EQ(rect.right - topRect.left, 180);
    EXPECT_EQ(rect.right - rect.left, width);
    EXPECT_EQ(rect.bottom - rect.top, 120);
    destroyWindow(empty);
    destroyWindow(wide);
}

TEST_F(ScrollBars, ThePositionStaysWithinTheRangeLessThePage) {
    ScrollInfo info;
    // Only the position is set, so the range and page from SetUp stay in force, as the reading
    // below confirms.
    info.fMask = SIF_POS;
    info.nPos = 200;
    // The highest position is 99 - 10 + 1 = 90, where the last page ends at the maximum. The call
    // returns the position actually taken, not the one asked for.
    EXPECT_EQ(setScrollInfo(bar, SB_CTL, info, true), 90);
    info.nPos = -5;
    EXPECT_EQ(setScrollInfo(bar, SB_CTL, info, true), 0);
    ScrollInfo read;
    read.fMask = SIF_ALL;
    ASSERT_TRUE(getScrollInfo(bar, SB_CTL, read));
    EXPECT_EQ(read.nMax, 99);
    EXPECT_EQ(read.nPage, 10u);
    EXPECT_FALSE(getScrollInfo(top, SB_CTL, read)) << "not a scroll bar";
}

}  // namespace
}  // namespace gui_test
