// A sample dialog dressed by VetchDraw, saved as PNG pictures (active and
// inactive) into the build tree's screenshots folder for people to look at,
// and checked on a few pixels: the title bar and the frame are the
// plug-in's, and the look follows the dialog's activation.

#include "tests/skin/skin_fixture.h"

#include <QImage>

#include <filesystem>

namespace corvane::skin_test {
namespace {

using SkinScreenshot = SkinTest;

QImage renderToPng(Hwnd dialog, const std::string& name) {
    std::filesystem::create_directories(CORVANE_SCREENSHOT_DIR);
    const std::string path = std::string(CORVANE_SCREENSHOT_DIR) + "/" + name;
    EXPECT_TRUE(renderWindowToPng(dialog, path)) << path;
    return QImage(QString::fromStdString(path));
}

TEST_F(SkinScreenshot, SampleDialogActiveAndInactive) {
    ASSERT_NE(vetchDraw().DrawTitleBar, nullptr) << "VetchDraw does not export DrawTitleBar";
    SampleDialog& dialog = openSkinnedDialog(false, "Sample dialog");
    SampleDialog& other = openDialog(SampleDialog::sampleTemplate(500, 80, 200, 100));
    setActiveWindow(dialog.hwnd());
    pump();
    const QImage active = renderToPng(dialog.hwnd(), "skinned_dialog_active.png");
    setActiveWindow(other.hwnd());
    pump();
    const QImage inactive = renderToPng(dialog.hwnd(), "skinned_dialog_inactive.png");
    ASSERT_EQ(active.size(), QSize(300, 200));
    ASSERT_EQ(inactive.size(), QSize(300, 200));

    // The middle of the title bar: dark blue while active, red while inactive.
    const QColor activeMiddle = active.pixelColor(150, 6);
    const QColor inactiveMiddle = inactive.pixelColor(150, 6);
    EXPECT_GT(activeMiddle.blue(), activeMiddle.red()) << activeMiddle.name().toStdString();
    EXPECT_GT(inactiveMiddle.red(), inactiveMiddle.blue()) << inactiveMiddle.name().toStdString();
    // The frame and the title bar are painted, not left in the window background.
    const QColor background(0xF0, 0xF0, 0xF0);
    for (const QPoint point : {QPoint(1, 100), QPoint(298, 100), QPoint(150, 198), QPoint(150, 1), QPoint(20, 10)}) {
        EXPECT_NE(active.pixelColor(point), background) << point.x() << ", " << point.y();
    }
    // The buttons' faces carry their colours (light green, red, blue).
    for (const SampleButton& sample : sampleButtons()) {
        const RECT rect = rectInParent(dialog.control(sample.id));
        const QColor face = active.pixelColor(rect.left + 6, (rect.top + rect.bottom) / 2);
        EXPECT_NE(face, background) << sample.caption;
    }
}

}  // namespace
}  // namespace corvane::skin_test
