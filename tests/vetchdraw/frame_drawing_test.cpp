// DrawFrame's eight pieces and PutBorder's darkening, through the built library.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/vetchdraw/drawing_fixture.h"

namespace corvane::vetchdraw_test {
namespace {

// Magenta, red and blue at full and green at zero in 0x00BBGGRR order. The checks below count a
// pixel as painted when it differs from this value, so it must not match any of the four system
// colours a piece uses.
constexpr COLORREF kBackground = 0x00FF00FF;

enum Tone { Face, Highlight, Shadow, DarkShadow };

// The colour is looked up at run time, so the expected values follow whatever system colours the
// platform reports rather than fixed numbers.
COLORREF toneColour(Tone tone) {
    switch (tone) {
    case Face: return platform::getSysColor(platform::COLOR_BTNFACE);
    case Highlight: return platform::getSysColor(platform::COLOR_BTNHIGHLIGHT);
    case Shadow: return platform::getSysColor(platform::COLOR_BTNSHADOW);
    case DarkShadow: return platform::getSysColor(platform::COLOR_3DDKSHADOW);
    }
    // Reached only by a value outside the four enumerators, since each case returns.
    return 0;
}

struct Pixel {
    int x;
    int y;
    Tone tone;
};

// Every piece drawn on the rectangle (2, 2, 15, 15) of a 20 x 20 canvas:
// sample pixels with their line colour, pixels left alone (the excluded
// last points) and how many pixels the piece paints in all.
struct PieceCase {
    int32_t piece;
    // Points that must carry a given tone, chosen at the ends and joints of lines, where a start
    // or end that is off by one shows first.
    std::vector<Pixel> drawn;
    std::vector<std::pair<int, int>> untouched;
    // Catches stray pixels that no sample names, and counts a pixel shared by two lines once.
    int count;
};

const std::vector<PieceCase>& pieceCases() {
    // The counts follow from lines that leave out their last point. Piece 5 has two rows from x =
    // 2 to 14, 13 pixels each, which gives 26. Piece 2 has rows of 12 and 11 and columns of 13 and
    // 12, which gives 48. Pieces 0 and 9 lie just outside the range 1 to 8 and must paint nothing.
    static const std::vector<PieceCase> cases{
        {1, {{2, 15, Face}, {2, 2, Face}, {14, 2, Face}, {3, 15, Highlight}, {3, 3, Highlight}, {14, 3, Highlight}},
         {{15, 2}, {15, 3}, {4, 4}}, 50},
        {2, {{2, 2, Face}, {13, 2, Face}, {2, 3, Highlight}, {12, 3, Highlight}, {14, 2, DarkShadow},
             {14, 14, DarkShadow}, {13, 3, Shadow}, {13, 14, Shadow}},
         {{14, 15}, {13, 15}, {12, 4}}, 48},
        {3, {{14, 2, DarkShadow}, {14, 14, DarkShadow}, {2, 14, DarkShadow}, {13, 2, Shadow}, {13, 13, Shadow},
             {2, 13, Shadow}},
         {{1, 14}, {1, 13}, {14, 15}, {12, 12}}, 48},
        {4, {{2, 2, Face}, {2, 13, Face}, {3, 2, Highlight}, {3, 12, Highlight}, {2, 14, DarkShadow},
             {14, 14, DarkShadow}, {15, 13, Shadow}, {3, 13, Shadow}},
         {{15, 14}, {2, 15}, {4, 12}}, 49},
        {5, {{2, 2, Face}, {14, 2, Face}, {2, 3, Highlight}, {14, 3, Highlight}}, {{15, 2}, {15, 3}, {2, 4}}, 26},
        {6, {{2, 14, DarkShadow}, {14, 14, DarkShadow}, {2, 13, Shadow}, {14, 13, Shadow}}, {{15, 14}, {15, 13}}, 26},
        {7, {{14, 2, DarkShadow}, {14, 14, DarkShadow}, {13, 2, Shadow}, {13, 14, Shadow}}, {{14, 15}, {13, 15}}, 26},
        {8, {{2, 2, Face}, {2, 14, Face}, {3, 2, Highlight}, {3, 14, Highlight}}, {{2, 15}, {3, 15}}, 26},
        {0, {}, {}, 0},
        {9, {}, {}, 0},
    };
    return cases;
}

using FrameTest = VetchDrawTest;

TEST_F(FrameTest, EachPieceDrawsItsLinesInSystemColours) {
    for (const PieceCase& c : pieceCases()) {
        // A fresh canvas for each piece, because the count below covers the whole surface and
        // would include an earlier piece's lines.
        Canvas canvas(20, 20, kBackground);
        FrameDrawInfo info{};
        info.piece = c.piece;
        info.corner = c.piece;
        info.dc = canvas.dc();
        info.rect = CvRect{2, 2, 15, 15};
        // Taken before the call so that the check at the end can tell whether the pen selected for
        // drawing was put back.
        const platform::Hgdiobj pen = platform::getCurrentObject(canvas.dc(), platform::OBJ_PEN);
        drawFrame(&info);

        for (const Pixel& p : c.drawn) {
            EXPECT_EQ(canvas.at(p.x, p.y), toneColour(p.tone)) << "piece " << c.piece << " at " << p.x << "," << p.y;
        }
        for (const auto& [x, y] : c.untouched) {
            EXPECT_EQ(canvas.at(x, y), kBackground) << "piece " << c.piece << " at " << x << "," << y;
        }
        // The samples prove where lines run, and the total proves that nothing else was painted.
        EXPECT_EQ(canvas.boxOf([](COLORREF p) { return p != kBackground; }).count, c.count) << "piece " << c.piece;
        // The context gets its own pen back.
        EXPECT_EQ(platform::getCurrentObject(canvas.dc(), platform::OBJ_PEN), pen);
    }
}

TEST_F(FrameTest, CornerTypeFieldDoesNotChangeThePiece) {
    Canvas plain(20, 20, kBackground);
    Canvas arm(20, 20, kBackground);
    FrameDrawInfo info{5, 5, plain.dc(), CvRect{2, 2, 15, 15}};
    drawFrame(&info);
    // Only the second field and the canvas differ. If that field chose the shape, a 1 would give
    // piece 1 with 50 pixels instead of piece 5 with 26, and the comparison would fail.
    info = FrameDrawInfo{5, 1, arm.dc(), CvRect{2, 2, 15, 15}};
    drawFrame(&info);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) ASSERT_EQ(plain.at(x, y), arm.at(x, y));
    }
}

// A 24-bit bottom-up BMP of the given size.
void writeBmp(const std::string& path, int width, int height) {
    // BMP rows are padded to a multiple of four bytes: width 3 needs 9 bytes, and (9 + 3) / 4 * 4
    // gives 12. With height 5 the image takes 60 bytes and the file 114.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const uint32_t imageBytes = static_cast<uint32_t>(rowBytes * height);
    std::vector<uint8_t> data;
    // Low byte first, as BMP requires on any host. The cast drops the higher bits.
    const auto put16 = [&](uint32_t v) {
        data.push_back(static_cast<uint8_t>(v));
        data.push_back(static_cast<uint8_t>(v >> 8));
    };
    const auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    data.push_back('B');
    data.push_back('M');
    // Total file size: 14 bytes of file header, 40 of info header, then the pixels. The same 54 is
    // written below as the offset of the pixel data.
    put32(54 + imageBytes);
    put32(0);
    put32(54);
    put32(40);
    put32(static_cast<uint32_t>(width));
    // A positive height means that rows are stored from the bottom up.
    put32(static_cast<uint32_t>(height));
    put16(1);
    put16(24);
    put32(0);
    put32(imageBytes);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    // Fills pixels and row padding alike with 0xFF, so the picture is plain white and its row
    // order cannot affect the result.
    data.resize(data.size() + imageBytes, 0xFF);
    // The stream is a temporary, so the file is flushed and closed when this statement ends and
    // can be read right after the function returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                static_cast<std::streamsize>(data.size()));
}

TEST_F(FrameTest, PutBorderDarkensTheRectangleToAboutHalf) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vetchdraw_put_border_test";
    // Succeeds when the folder is already there, and writeBmp replaces an existing file, so
    // leftovers from an interrupted run do no harm.
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "border.bmp").string();
    writeBmp(file, 3, 5);

    constexpr COLORREF kGrey = 0x00C8C8C8;
    Canvas canvas(20, 20, kGrey);
    // The rectangle is 10 by 12 pixels while the picture is 3 by 5, so the darkening has to reach
    // well beyond the picture's own size.
    FrameDrawInfo info{0, 0, canvas.dc(), CvRect{2, 4, 12, 16}};
    putBorder(file.c_str(), &info);

    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            // Right and bottom edges are exclusive: x = 11 is darkened and x = 12 is not.
            const bool inside = x >= 2 && x < 12 && y >= 4 && y < 16;
            const COLORREF p = canvas.at(x, y);
            if (inside) {
                // Each channel falls from 200 to about 100, or 0x64. The small tolerance leaves
                // room for rounding in the blend, while pixels outside must match exactly.
                ASSERT_LE(colourDistance(p, 0x00646464), 2) << x << "," << y << " " << std::hex << p;
            } else {
                ASSERT_EQ(p, kGrey) << x << "," << y;
            }
        }
    }

    // A missing file or no file name: nothing happens.
    Canvas untouched(20, 20, kGrey);
    FrameDrawInfo other{0, 0, untouched.dc(), CvRect{0, 0, 20, 20}};
    putBorder((folder / "missing.bmp").string().c_str(), &other);
    putBorder(nullptr, &other);
    EXPECT_EQ(untouched.boxOf([](COLORREF p) { return p != kGrey; }).count, 0);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace corvane::vetchdraw_test
