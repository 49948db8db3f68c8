// The dialog layouts of VetchDraw: for each layout type a table of areas and
// the rectangles expected back, worked out by hand from the dialog geometry.
// Every rectangle a case does not name must come back exactly as it arrived.

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "menu_plugin_abi.h"
#include "plugins/vetchdraw/layout.h"

// EXPECT_EQ needs this to compare rectangles. The edges are compared as they are, without
// normalising, because some cases expect a bottom above its top, such as {45, 30, 100, 21}.
bool operator==(const CvRect& a, const CvRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// GoogleTest calls this by name when a comparison fails. Without it the message would show the raw
// bytes of the struct.
void PrintTo(const CvRect& r, std::ostream* out) {
    *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace corvane::vetchdraw {
namespace {

// What a control that is not shown collapses to. No arriving control has this value by default, so
// a case that expects it proves that the layout wrote it.
constexpr CvRect kZero{0, 0, 0, 0};

struct Placement {
    std::size_t index;
    CvRect rect;
};

struct LayoutCase {
    std::string name;
    int32_t type;
    // Goes into rectangle 0, which is how a layout learns the space it has to fill.
    CvRect area;
    // Length of the whole list, area included, so the controls are numbered 1 to count - 1.
    std::size_t count;
    // Record for the layouts that need one, null for the rest. The case only borrows it, so the
    // record must live until the case has run.
    const void* extra;
    // Applied in order, so a later entry for the same index replaces an earlier one.
    std::vector<Placement> expected;
    std::vector<Placement> arriving = {};  // controls whose arriving size matters
};

// As the host hands them over: every control rectangle at origin 0, 0 with the
// control's present size, each index with a size of its own.
std::vector<CvRect> arrivingRects(const LayoutCase& c) {
    // Index 7, for example, arrives as {0, 0, 37, 17}. The differing sizes make a control that was
    // swapped with another or left unwritten show up in the comparison.
    std::vector<CvRect> rects(c.count);
    for (std::size_t i = 0; i < c.count; ++i) {
        rects[i] = CvRect{0, 0, static_cast<int32_t>(30 + i), static_cast<int32_t>(10 + i)};
    }
    // One case passes an empty list, which has no place for the area.
    if (!rects.empty()) rects[0] = c.area;
    // Comes last so that a case can override the default sizes. Each index must be below count, as
    // nothing checks it here.
    for (const Placement& p : c.arriving) rects[p.index] = p.rect;
    return rects;
}

void expectLayout(const LayoutCase& c) {
    SCOPED_TRACE(c.name);
    std::vector<CvRect> rects = arrivingRects(c);
    // Starting from a copy of the input turns every rectangle the case does not name into a check
    // that it stays unchanged. The copy has to be taken before layoutDialog rewrites the list in
    // place.
    std::vector<CvRect> expected = rects;
    for (const Placement& p : c.expected) {
        // A failure here leaves only this function, so the remaining cases in the table still run.
        ASSERT_LT(p.index, expected.size()) << "case names a rectangle beyond its list";
        expected[p.index] = p.rect;
    }
    layoutDialog(c.type, rects, c.extra);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        EXPECT_EQ(rects[i], expected[i]) << "rectangle " << i;
    }
}

void expectLayouts(const std::vector<LayoutCase>& cases) {
    for (const LayoutCase& c : cases) expectLayout(c);
}

// Rectangles 1 and 3 are 16 pixels wide and hang from the right edge: 200 - 2 gives 198 for the
// first, and the other ends where it starts, at 182. Rectangle 2 starts 3 pixels from the left.
// The second case changes both origin and width to tell the two anchors apart.
TEST(vetchdraw, TitleBarLayout) {
    expectLayouts({
        {"at the origin", CV_LAYOUT_TITLE_BAR, {0, 0, 200, 19}, 4, nullptr,
         {{1, {182, 2, 198, 18}}, {2, {3, 2, 19, 18}}, {3, {166, 2, 182, 18}}}},
        {"offset", CV_LAYOUT_TITLE_BAR, {10, 5, 310, 24}, 4, nullptr,
         {{1, {292, 7, 308, 23}}, {2, {13, 7, 29, 23}}, {3, {276, 7, 292, 23}}}},
    });
}

// A strip of 30 pixels at the top and one at the bottom are set aside, and the rest is shared by
// (count - 4) / 2 rows: (300 - 60) / 3 = 80. Each row takes two rectangles, the even index to the
// right of a 45 pixel column and the odd index in it. With 101 pixels, 41 / 2 gives 20, so the
// rows end at 70 and the bottom strip still starts at 71.
TEST(vetchdraw, MainWindowLayout) {
    expectLayouts({
        {"three plug-ins on 300 pixels: rows at 30, 110, 190", CV_LAYOUT_MAIN_WINDOW, {0, 0, 250, 300}, 10,
         nullptr,
         {{1, {0, 0, 250, 30}},
          {2, {0, 270, 150, 300}},
          {3, {150, 270, 250, 300}},
          {4, {45, 30, 250, 110}},
          {5, {0, 30, 45, 110}},
          {6, {45, 110, 250, 190}},
          {7, {0, 110, 45, 190}},
          {8, {45, 190, 250, 270}},
          {9, {0, 190, 45, 270}}}},
        {"three plug-ins, offset area", CV_LAYOUT_MAIN_WINDOW, {5, 10, 255, 310}, 10, nullptr,
         {{1, {5, 10, 255, 40}},
          {2, {5, 280, 155, 310}},
          {3, {155, 280, 255, 310}},
          {4, {50, 40, 255, 120}},
          {5, {5, 40, 50, 120}},
          {6, {50, 120, 255, 200}},
          {7, {5, 120, 50, 200}},
          {8, {50, 200, 255, 280}},
          {9, {5, 200, 50, 280}}}},
        {"remainder of the step stays unused", CV_LAYOUT_MAIN_WINDOW, {0, 0, 100, 101}, 8, nullptr,
         {{1, {0, 0, 100, 30}},
          {2, {0, 71, 0, 101}},
          {3, {0, 71, 100, 101}},
          {4, {45, 30, 100, 50}},
          {5, {0, 30, 45, 50}},
          {6, {45, 50, 100, 70}},
          {7, {0, 50, 45, 70}}}},
        {"too low for the strips: step -19 / 2 truncates to -9", CV_LAYOUT_MAIN_WINDOW, {0, 0, 100, 41}, 8,
         nullptr,
         {{1, {0, 0, 100, 30}},
          {2, {0, 11, 0, 41}},
          {3, {0, 11, 100, 41}},
          {4, {45, 30, 100, 21}},
          {5, {0, 30, 45, 21}},
          {6, {45, 21, 100, 12}},
          {7, {0, 21, 45, 12}}}},
        {"no menu plug-in", CV_LAYOUT_MAIN_WINDOW, {0, 0, 250, 300}, 4, nullptr,
         {{1, {0, 0, 250, 30}}, {2, {0, 270, 150, 300}}, {3, {150, 270, 250, 300}}}},
        // A count that does not split into pairs places no rows at all.
        {"odd count 5", CV_LAYOUT_MAIN_WINDOW, {0, 0, 250, 300}, 5, nullptr,
         {{1, {0, 0, 250, 30}}, {2, {0, 270, 150, 300}}, {3, {150, 270, 250, 300}}}},
        {"odd count 7", CV_LAYOUT_MAIN_WINDOW, {0, 0, 250, 300}, 7, nullptr,
         {{1, {0, 0, 250, 30}}, {2, {0, 270, 150, 300}}, {3, {150, 270, 250, 300}}}},
    });
}

// As the cases below use it, the record holds in order: header flag, reserved bytes, first
// three-part row, hidden bottom row flag, scrolling flag, reserved bytes, page size and first
// visible row. All zero therefore still places the bottom row.
constexpr OptionListLayout kPlainList{0, {}, 0, 0, 0, {}, 0, 0};
constexpr OptionListLayout kHeaderFromRow2{1, {}, 2, 0, 0, {}, 0, 0};
// Without a header the first three-part row means nothing.
constexpr OptionListLayout kThreePartWithoutHeader{0, {}, 0, 1, 0, {}, 0, 0};
// Header on, three-part rows from row 3, bottom row hidden, scrolling on with a page of 10 from
// row 1.
constexpr OptionListLayout kHeaderScrollingFromRow1{1, {}, 3, 1, 1, {}, 10, 1};

TEST(vetchdraw, MenuEditorLayoutWithoutScrolling) {
    const std::vector<Placement> bottomRow = {
        {1, {40, 104, 145, 126}}, {2, {150, 105, 197, 130}}, {3, {197, 103, 295, 127}}};
    LayoutCase plain{"three rows, trunc toward zero above the origin", CV_LAYOUT_MENU_EDITOR,
                     {0, -100, 300, 130}, 12, &kPlainList,
                     // rows 200 / 3 high from -100: edges -100, -33, 33, 100
                     {{6, {45, -100, 300, -33}},
                      {7, {0, -100, 45, -33}},
                      {8, {45, -33, 300, 33}},
                      {9, {0, -33, 45, 33}},
                      {10, {45, 33, 300, 100}},
                      {11, {0, 33, 45, 100}}}};
    plain.expected.insert(plain.expected.end(), bottomRow.begin(), bottomRow.end());

    expectLayouts({
        plain,
        {"header, three-part rows from row 2; rectangle 16 is no whole row", CV_LAYOUT_MENU_EDITOR,
         {0, 0, 300, 230}, 17, &kHeaderFromRow2,
         // rows (200 - 35) / 4 = 41.25 high from 35: edges 35, 76, 117, 158, 200
         {{1, {40, 204, 145, 226}},
          {2, {150, 205, 197, 230}},
          {3, {197, 203, 295, 227}},
          {5, {0, 0, 300, 35}},
          {6, {45, 35, 300, 76}},
          {7, {0, 35, 45, 76}},
          {8, {45, 76, 300, 117}},
          {9, {0, 76, 45, 117}},
          {10, {45, 117, 260, 158}},
          {11, {0, 117, 45, 158}},
          {12, {260, 117, 300, 158}},
          {13, {45, 158, 260, 200}},
          {14, {0, 158, 45, 200}},
          {15, {260, 158, 300, 200}}}},
        {"hidden bottom row gives its height to the rows", CV_LAYOUT_MENU_EDITOR, {0, 0, 300, 200}, 10,
         &kThreePartWithoutHeader,
         {{6, {45, 0, 300, 100}}, {7, {0, 0, 45, 100}}, {8, {45, 100, 300, 200}}, {9, {0, 100, 45, 200}}}},
        {"no option rows", CV_LAYOUT_MENU_EDITOR, {0, -100, 300, 130}, 6, &kPlainList, bottomRow},
    });
}

// The page of 10 exceeds the five rows, so the height is divided by five. Rows 1 to 4 fill the
// first four slots and end at 195, which leaves the last slot empty. The bar keeps its arriving
// width of 20, and the rows stop at 200 to make room for it. A hidden row still uses up its
// rectangles, so row 1 begins at index 8.
TEST(vetchdraw, MenuEditorLayoutScrolling) {
    expectLayouts({
        {"header, rows 1 to 4 of 5 shown, page larger than the rows", CV_LAYOUT_MENU_EDITOR,
         {0, 0, 220, 235}, 18, &kHeaderScrollingFromRow1,
         // five rows of (235 - 35) / 5 = 40; row 0 is scrolled out, row 1 takes slot 0
         {{4, {200, 35, 220, 235}},
          {5, {0, 0, 220, 35}},
          {6, kZero},
          {7, kZero},
          {8, {45, 35, 200, 75}},
          {9, {0, 35, 45, 75}},
          {10, {45, 75, 200, 115}},
          {11, {0, 75, 45, 115}},
          {12, {45, 115, 160, 155}},
          {13, {0, 115, 45, 155}},
          {14, {160, 115, 200, 155}},
          {15, {45, 155, 160, 195}},
          {16, {0, 155, 45, 195}},
          {17, {160, 155, 200, 195}}},
         {{4, {0, 0, 20, 180}}}},
    });
}

// Builds a scrolling case of two-part rows: the scroll bar arrives barWidth
// wide; rows shown get consecutive slots of slotHeight from top, others zero.
LayoutCase scrollingRows(std::string name, const OptionListLayout* list, CvRect area, int32_t rows,
                         int32_t barWidth, int32_t rowsBottom, int32_t firstShown, int32_t lastShown,
                         int32_t slotHeight) {
    // The rows give up exactly the width with which the bar arrives, and nothing else of its size
    // counts.
    const int32_t rowsRight = area.right - barWidth;
    // Without a header the rows still begin at index 6, hence 6 + 2 * rows. Rectangle 5 is then
    // never named and must stay as it arrived. The empty list at the end is filled below.
    LayoutCase c{std::move(name), CV_LAYOUT_MENU_EDITOR, area, static_cast<std::size_t>(6 + 2 * rows), list, {}};
    // The height of 77 matches no expected result, so a bar that keeps its old height fails the
    // comparison.
    c.arriving.push_back({4, {0, 0, barWidth, 77}});
    // The caller passes rowsBottom because it depends on the bottom row: 200 for an area that ends
    // at 230 with that row shown, or the area's own bottom when it is hidden.
    c.expected.push_back({4, {rowsRight, area.top, area.right, rowsBottom}});
    for (int32_t row = 0; row < rows; ++row) {
        const auto first = static_cast<std::size_t>(6 + 2 * row);
        // Both ends are inclusive. A lastShown of -1 hides every row, as the page of 0 rows needs.
        if (row < firstShown || row > lastShown) {
            c.expected.push_back({first, kZero});
            c.expected.push_back({first + 1, kZero});
            continue;
        }
        // Slots count from the first visible row. Row 12 with firstShown 10 and a height of 20
        // runs from 40 to 60 in an area that starts at 0.
        const int32_t y0 = area.top + (row - firstShown) * slotHeight;
        const int32_t y1 = y0 + slotHeight;
        c.expected.push_back({first, {area.left + 45, y0, rowsRight, y1}});
        c.expected.push_back({first + 1, {area.left, y0, area.left + 45, y1}});
    }
    return c;
}

TEST(vetchdraw, MenuEditorLayoutScrollingWindows) {
    // 25 rows, a page of 10 from row 10: rows 10 to 19 fill the 200 pixels above
    // the bottom row in ten slots of 20; the others collapse.
    constexpr OptionListLayout page10From10{0, {}, 0, 0, 1, {}, 10, 10};
    LayoutCase twentyFive =
        scrollingRows("25 rows, page 10, first visible 10", &page10From10, {0, 0, 316, 230}, 25, 16, 200, 10, 19, 20);
    twentyFive.expected.push_back({1, {40, 204, 153, 226}});
    twentyFive.expected.push_back({2, {158, 205, 213, 230}});
    twentyFive.expected.push_back({3, {213, 203, 311, 227}});

    // The placed window is always ten rows from the first visible one, while
    // the row height is that of the page: a page of 4 rows of 50 pixels still
    // places rows 0 to 9, reaching below the area.
    constexpr OptionListLayout page4{0, {}, 0, 1, 1, {}, 4, 0};
    const LayoutCase tenOfPage4 =
        scrollingRows("12 rows, page 4", &page4, {0, 0, 100, 200}, 12, 10, 200, 0, 9, 50);

    // A page of no rows shows none.
    constexpr OptionListLayout page0{0, {}, 0, 1, 1, {}, 0, 0};
    const LayoutCase noPage = scrollingRows("page of 0 rows", &page0, {0, 0, 100, 200}, 3, 10, 200, 0, -1, 0);

    expectLayouts({twentyFive, tenOfPage4, noPage});
}

// The remaining field is left zero. Callers keep the result in a static variable, since a case
// stores only the address of its record.
constexpr OptionEditLayout editOf(int32_t kind, bool hideBottomRow = false) {
    return OptionEditLayout{kind, static_cast<uint8_t>(hideBottomRow ? 1 : 0), {}};
}

TEST(vetchdraw, OptionEditorLayout) {
    static constexpr OptionEditLayout number = editOf(CV_VALUE_NUMBER);
    static constexpr OptionEditLayout text = editOf(CV_VALUE_TEXT);
    static constexpr OptionEditLayout kind4 = editOf(4);
    static constexpr OptionEditLayout kind8 = editOf(8);
    static constexpr OptionEditLayout none = editOf(CV_VALUE_NONE);
    static constexpr OptionEditLayout file = editOf(CV_VALUE_FILE);
    static constexpr OptionEditLayout submenu = editOf(CV_VALUE_SUBMENU);
    static constexpr OptionEditLayout numberNoSecurity = editOf(CV_VALUE_NUMBER, true);

    const CvRect area{0, 0, 400, 200};
    const std::vector<Placement> securityAndButtons = {{8, {5, 174, 155, 196}},   {9, {155, 175, 300, 200}},
                                                       {10, {300, 173, 395, 197}}, {1, {0, 140, 200, 170}},
                                                       {2, {200, 140, 400, 170}}};
    const std::vector<Placement> valueRow = {{3, {2, 29, 140, 50}}, {4, {140, 26, 400, 50}}};
    const std::vector<Placement> nameRow = {{6, {2, 2, 140, 25}}, {5, {140, 0, 400, 25}}};
    const std::vector<Placement> cleared = {{3, kZero}, {4, kZero}, {5, kZero}, {6, kZero}, {7, kZero}};
    const auto join = [](std::initializer_list<std::vector<Placement>> parts) {
        std::vector<Placement> all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;  // later parts override earlier ones for the same index
    };
    const std::vector<Placement> valueAndName = join({cleared, securityAndButtons, valueRow, nameRow});

    expectLayouts({
        {"number", CV_LAYOUT_OPTION_EDITOR, area, 11, &number, valueAndName},
        {"text", CV_LAYOUT_OPTION_EDITOR, area, 11, &text, valueAndName},
        {"kind 4", CV_LAYOUT_OPTION_EDITOR, area, 11, &kind4, valueAndName},
        {"kind 8", CV_LAYOUT_OPTION_EDITOR, area, 11, &kind8, valueAndName},
        {"none: name row only", CV_LAYOUT_OPTION_EDITOR, area, 11, &none,
         join({cleared, securityAndButtons, nameRow})},
        {"submenu: no input row", CV_LAYOUT_OPTION_EDITOR, area, 11, &submenu, join({cleared, securityAndButtons})},
        {"file: Browse at the end of the value field", CV_LAYOUT_OPTION_EDITOR, area, 11, &file,
         join({valueAndName, {{7, {375, 26, 400, 50}}, {4, {140, 26, 375, 50}}}})},
        {"file, offset area of odd width", CV_LAYOUT_OPTION_EDITOR, {10, 20, 411, 221}, 11, &file,
         {{8, {15, 195, 165, 217}},
          {9, {165, 196, 311, 221}},
          {10, {311, 194, 406, 218}},
          {1, {10, 161, 210, 191}},
          {2, {210, 161, 411, 191}},
          {3, {12, 49, 150, 70}},
          {4, {150, 46, 386, 70}},
          {6, {12, 22, 150, 45}},
          {5, {150, 20, 411, 45}},
          {7, {386, 46, 411, 70}}}},
        {"no security row: buttons at the bottom, 8 rectangles suffice", CV_LAYOUT_OPTION_EDITOR, area, 8,
         &numberNoSecurity,
         join({cleared, valueRow, nameRow, {{1, {0, 170, 200, 200}}, {2, {200, 170, 400, 200}}}})},
    });
}

// The first button gets a third, the second half of what is left, and the last runs to the right
// edge, so no pixel is lost. For 400 that is 133, then 267 / 2 = 133, which leaves 134 for the
// third.
TEST(vetchdraw, OptionsDialogLayout) {
    expectLayouts({
        {"button strip", CV_LAYOUT_OPTIONS_DIALOG, {0, 165, 400, 200}, 4, nullptr,
         {{1, {0, 165, 133, 200}}, {2, {133, 165, 266, 200}}, {3, {266, 165, 400, 200}}}},
        {"left of the origin", CV_LAYOUT_OPTIONS_DIALOG, {-10, 0, 291, 35}, 4, nullptr,
         {{1, {-10, 0, 90, 35}}, {2, {90, 0, 190, 35}}, {3, {190, 0, 291, 35}}}},
        // W = -10: -10 / 3 = -3 and -7 / 2 = -3, truncated toward zero.
        {"negative width", CV_LAYOUT_OPTIONS_DIALOG, {10, 0, 0, 35}, 4, nullptr,
         {{1, {10, 0, 7, 35}}, {2, {7, 0, 4, 35}}, {3, {4, 0, 0, 35}}}},
    });
}

// Rectangle 1 is meant to run down to the bottom of the area and overlap 3, 5 and 7. The bottom
// strip is 35 pixels high and splits at half the width: 401 / 2 = 200 puts the border at 204 in
// the offset case.
TEST(vetchdraw, MessageSenderLayout) {
    expectLayouts({
        {"at the origin", CV_LAYOUT_MESSAGE_SENDER, {0, 0, 400, 300}, 8, nullptr,
         {{1, {175, 0, 400, 300}},
          {2, {0, 2, 175, 25}},
          {3, {175, 25, 400, 50}},
          {4, {0, 25, 175, 50}},
          {5, {0, 50, 400, 265}},
          {6, {0, 265, 200, 300}},
          {7, {200, 265, 400, 300}}}},
        {"offset, odd width", CV_LAYOUT_MESSAGE_SENDER, {4, 23, 405, 323}, 8, nullptr,
         {{1, {179, 23, 405, 323}},
          {2, {4, 25, 179, 48}},
          {3, {179, 48, 405, 73}},
          {4, {4, 48, 179, 73}},
          {5, {4, 73, 405, 288}},
          {6, {4, 288, 204, 323}},
          {7, {204, 288, 405, 323}}}},
    });
}

TEST(vetchdraw, UsersPageLayout) {
    expectLayouts({
        {"190 pixels high: B' = 165, d = 25", CV_LAYOUT_USERS_PAGE, {0, 0, 360, 190}, 14, nullptr,
         {{0, {0, 0, 360, 165}},
          {1, {120, 9, 225, 25}},
          {2, {120, 34, 225, 50}},
          {3, {120, 59, 225, 75}},
          {4, {120, 84, 225, 100}},
          {5, {225, 5, 360, 20}},
          {6, {225, 30, 360, 45}},
          {7, {225, 55, 360, 70}},
          {8, {225, 80, 360, 95}},
          {9, {120, 100, 360, 125}},
          {10, {120, 125, 244, 165}},
          {11, {244, 125, 360, 165}},
          {12, {0, 0, 117, 165}},
          {13, {0, 165, 360, 190}}}},
        {"offset, odd width", CV_LAYOUT_USERS_PAGE, {10, 20, 371, 230}, 14, nullptr,
         {{0, {10, 20, 371, 205}},
          {1, {130, 29, 235, 49}},
          {2, {130, 58, 235, 78}},
          {3, {130, 87, 235, 107}},
          {4, {130, 116, 235, 136}},
          {5, {235, 25, 371, 44}},
          {6, {235, 54, 371, 73}},
          {7, {235, 83, 371, 102}},
          {8, {235, 112, 371, 131}},
          {9, {130, 136, 371, 165}},
          {10, {130, 165, 254, 205}},
          {11, {254, 165, 371, 205}},
          {12, {10, 20, 127, 205}},
          {13, {10, 205, 371, 230}}}},
    });
}

TEST(vetchdraw, MainPageLayout) {
    expectLayouts({
        {"at the origin", CV_LAYOUT_MAIN_PAGE, {0, 0, 400, 120}, 9, nullptr,
         {{1, {2, 2, 400, 27}},
          {2, {3, 30, 55, 52}},
          {3, {55, 28, 154, 51}},
          {4, {0, 52, 293, 77}},
          {5, {293, 52, 400, 77}},
          {6, {375, 77, 400, 102}},
          {7, {123, 77, 375, 102}},
          {8, {0, 79, 123, 102}}}},
        {"offset", CV_LAYOUT_MAIN_PAGE, {5, 10, 405, 130}, 9, nullptr,
         {{1, {7, 12, 405, 37}},
          {2, {8, 40, 60, 62}},
          {3, {60, 38, 159, 61}},
          {4, {5, 62, 298, 87}},
          {5, {298, 62, 405, 87}},
          {6, {380, 87, 405, 112}},
          {7, {128, 87, 380, 112}},
          {8, {5, 89, 128, 112}}}},
    });
}

TEST(vetchdraw, PhonesPageLayout) {
    expectLayouts({
        // The Options dialog's page: the code at its largest.
        {"a page of the Options dialog", CV_LAYOUT_PHONES_PAGE, {0, 0, 386, 216}, 9, nullptr,
         {{1, {2, 2, 386, 27}},
          {2, {160, 33, 210, 53}},
          {3, {210, 30, 280, 53}},
          {4, {2, 30, 152, 180}},
          {5, {160, 57, 384, 103}},
          {6, {160, 106, 384, 124}},
          {7, {160, 124, 384, 152}},
          {8, {160, 154, 384, 214}}}},
        // A low page: the code as high as the page leaves it, the rest after it.
        {"low and offset", CV_LAYOUT_PHONES_PAGE, {10, 20, 410, 140}, 9, nullptr,
         {{1, {12, 22, 410, 47}},
          {2, {108, 53, 158, 73}},
          {3, {158, 50, 228, 73}},
          {4, {12, 50, 100, 138}},
          {5, {108, 77, 408, 123}},
          {6, {108, 126, 408, 144}},
          {7, {108, 144, 408, 172}},
          {8, {108, 174, 408, 174}}}},
    });
}

TEST(vetchdraw, UnknownTypesLeaveEveryRectangle) {
    for (const int32_t type : {-1, 0, 1, 2, 9, 50, 99, 103, 1000}) {
        expectLayout({"type " + std::to_string(type), type, {0, 0, 400, 300}, 20, &kHeaderFromRow2, {}});
    }
}

TEST(vetchdraw, ShortListsLeaveEveryRectangle) {
    static constexpr OptionListLayout scrolling{0, {}, 0, 0, 1, {}, 10, 0};
    static constexpr OptionListLayout withBottomRow{0, {}, 0, 0, 0, {}, 0, 0};
    static constexpr OptionEditLayout editor = editOf(CV_VALUE_FILE);
    static constexpr OptionEditLayout editorNoSecurity = editOf(CV_VALUE_FILE, true);
    const CvRect area{0, 0, 400, 300};
    expectLayouts({
        {"title bar, 3", CV_LAYOUT_TITLE_BAR, area, 3, nullptr, {}},
        {"main window, 3", CV_LAYOUT_MAIN_WINDOW, area, 3, nullptr, {}},
        {"menu editor with header, 5", CV_LAYOUT_MENU_EDITOR, area, 5, &kHeaderFromRow2, {}},
        {"menu editor scrolling, 4", CV_LAYOUT_MENU_EDITOR, area, 4, &scrolling, {}},
        {"menu editor with bottom row, 3", CV_LAYOUT_MENU_EDITOR, area, 3, &withBottomRow, {}},
        {"menu editor without its record", CV_LAYOUT_MENU_EDITOR, area, 12, nullptr, {}},
        {"option editor, 10", CV_LAYOUT_OPTION_EDITOR, area, 10, &editor, {}},
        {"option editor without security row, 7", CV_LAYOUT_OPTION_EDITOR, area, 7, &editorNoSecurity, {}},
        {"option editor without its record", CV_LAYOUT_OPTION_EDITOR, area, 11, nullptr, {}},
        {"Options dialog, 3", CV_LAYOUT_OPTIONS_DIALOG, area, 3, nullptr, {}},
        {"message sender, 7", CV_LAYOUT_MESSAGE_SENDER, area, 7, nullptr, {}},
        {"users page, 13", CV_LAYOUT_USERS_PAGE, area, 13, nullptr, {}},
        {"main page, 8", CV_LAYOUT_MAIN_PAGE, area, 8, nullptr, {}},
        {"phones page, 8", CV_LAYOUT_PHONES_PAGE, area, 8, nullptr, {}},
        {"empty list", CV_LAYOUT_MAIN_PAGE, area, 0, nullptr, {}},
    });
}

TEST(vetchdraw, MenuEditorNeedsOnlyTheRectanglesItWrites) {
    // Without header and scroll bar the bottom row is all that is written:
    // four rectangles are enough, and a hidden bottom row needs only the area.
    static constexpr OptionListLayout hidden{0, {}, 0, 1, 0, {}, 0, 0};
    expectLayouts({
        {"bottom row only", CV_LAYOUT_MENU_EDITOR, {0, 0, 300, 230}, 4, &kPlainList,
         {{1, {40, 204, 145, 226}}, {2, {150, 205, 197, 230}}, {3, {197, 203, 295, 227}}}},
        {"nothing to write", CV_LAYOUT_MENU_EDITOR, {0, 0, 300, 230}, 1, &hidden, {}},
    });
}

}  // namespace
}  // namespace corvane::vetchdraw
