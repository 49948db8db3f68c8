// The Options dialog drawn by VetchDraw, saved as PNG pictures into the
// build tree's screenshots folder for people to look at: the main page, and
// the users page with a list of users and in single-user mode, and the
// phones' page, whose QR code must read back from the picture. A few pixels
// are checked: the skin and the buttons are painted, and the pages show
// their controls where the layouts put them.

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "server/sha1_hex.h"
#include "tests/dialogs/options_fixture.h"

namespace corvane::options_test {
namespace {

QImage renderToPng(Hwnd dialog, const std::string& name) {
    std::filesystem::create_directories(CORVANE_SCREENSHOT_DIR);
    const std::string path = std::string(CORVANE_SCREENSHOT_DIR) + "/" + name;
    pump();
    EXPECT_TRUE(renderWindowToPng(dialog, path)) << path;
    return QImage(QString::fromStdString(path));
}

QPoint centreIn(Hwnd control, Hwnd dialog) {
    const RECT rect = getWindowRect(control);
    const RECT outer = getWindowRect(dialog);
    return QPoint((rect.left + rect.right) / 2 - outer.left, (rect.top + rect.bottom) / 2 - outer.top);
}

UserRecord named(const std::string& name, int32_t level) {
    UserRecord user;
    user.Name = name;
    user.Security = level;
    user.PasswordDigest = sha1Hex(name);
    return user;
}

class OptionsScreenshot : public OptionsTest {
protected:
    // The window background the framework fills where nothing else paints.
    const QColor face{0xF0, 0xF0, 0xF0};

    void expectSkinAndButtons(const QImage& image) {
        ASSERT_EQ(image.size(), QSize(COptionsDlg::kWidth, 27 + 315));
        // The title bar is VetchDraw's, active: dark blue in its middle.
        const QColor title = image.pixelColor(image.width() / 2, 8);
        EXPECT_GT(title.blue(), title.red()) << title.name().toStdString();
        for (const QPoint frame : {QPoint(1, 150), QPoint(image.width() - 2, 150), QPoint(200, image.height() - 2)}) {
            EXPECT_NE(image.pixelColor(frame), face) << frame.x() << ", " << frame.y();
        }
        for (const int id : {IDOK, IDCANCEL, COptionsDlg::kApplyId}) {
            const QPoint centre = centreIn(button(id), dialog_->hwnd());
            EXPECT_NE(image.pixelColor(centre.x() - 30, centre.y()), face) << id;
        }
    }
};

TEST_F(OptionsScreenshot, MainPage) {
    host_.singleUser().PasswordDigest = sha1Hex("solo");
    host_.programGroup().setInteger("Port", 8080);
    host_.programGroup().setInteger("Max items", 10);
    host_.programGroup().setBool("Log enable", true);
    host_.programGroup().setText("Log file", "/home/owner/Corvane/logfile.txt");
    open();
    const QImage image = renderToPng(dialog_->hwnd(), "options_main_page.png");
    expectSkinAndButtons(image);
    // The port field is white (an unfocused field), the Browse button painted.
    const QPoint portField = centreIn(mainControl(COptionsMain::kPortId), dialog_->hwnd());
    EXPECT_EQ(image.pixelColor(portField.x() + 30, portField.y()), QColor(Qt::white));
    const QPoint browse = centreIn(mainControl(COptionsMain::kBrowseId), dialog_->hwnd());
    EXPECT_NE(image.pixelColor(browse.x() - 9, browse.y() - 9), face);
}

TEST_F(OptionsScreenshot, UsersPageWithAListOfUsers) {
    host_.programGroup().setBool("Single user", false);
    host_.users() = {named("bob", 10), named("Alice", 100), named("carol", 5), named("dave", 0)};
    open();
    showPage(COptionsDlg::UsersPage);
    RECT row{};
    sendMessage(usersControl(COptionsUsers::kListId), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
    sendMessage(usersControl(COptionsUsers::kListId), LB_SETCURSEL, 1, 0);
    sendMessage(dialog_->usersPage().hwnd(), WM_COMMAND,
                makeWParam(COptionsUsers::kListId, LBN_SELCHANGE),
                static_cast<LPARAM>(usersControl(COptionsUsers::kListId)));
    const QImage image = renderToPng(dialog_->hwnd(), "options_users_page.png");
    expectSkinAndButtons(image);
    // The selected row (bob) in the list's selection colour, the others white.
    const POINT selected = clientToScreen(usersControl(COptionsUsers::kListId), POINT{row.right - 5, row.top + 5});
    const RECT outer = getWindowRect(dialog_->hwnd());
    const QColor selectedColour = image.pixelColor(selected.x - outer.left, selected.y - outer.top);
    EXPECT_NE(selectedColour, QColor(Qt::white)) << selectedColour.name().toStdString();
    EXPECT_EQ(image.pixelColor(selected.x - outer.left, selected.y - outer.top - row.bottom + row.top),
              QColor(Qt::white));
}

TEST_F(OptionsScreenshot, UsersPageInSingleUserMode) {
    host_.programGroup().setBool("Single user", true);
    host_.singleUser().PasswordDigest = sha1Hex("solo");
    host_.users() = {named("Alice", 100), named("bob", 10)};
    open();
    showPage(COptionsDlg::UsersPage);
    const QImage image = renderToPng(dialog_->hwnd(), "options_users_single.png");
    expectSkinAndButtons(image);
    EXPECT_FALSE(isWindowEnabled(usersControl(COptionsUsers::kListId)));
}

// What zbarimg reads in the picture at path: one "QR-Code:<text>" line per code.
std::string codesIn(const std::string& path) {
    const std::string command = "zbarimg --quiet " + path + " 2>/dev/null";
    std::string read;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[512];
        while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) read += chunk;
        ::pclose(pipe);
    }
    return read;
}

TEST_F(OptionsScreenshot, PhonesPageWithItsCodeReadableFromThePicture) {
    ASSERT_EQ(std::system("command -v zbarimg >/dev/null"), 0) << "zbarimg is missing (Debian package zbar-tools)";
    host_.singleUser().PasswordDigest = sha1Hex("solo");
    host_.programGroup().setInteger("Port", 8080);
    host_.programGroup().setInteger("HTTPS port", 8443);
    host_.securePortNumber = 8443;
    host_.fingerprint =
        "3F:A9:07:C2:5B:1E:D4:88:60:2A:F1:9C:4E:B7:13:D0:05:6E:A2:3B:C9:47:8F:E1:2D:90:B4:6A:17:C8:5E:F3";
    open();
    showPage(COptionsDlg::PhonesPage);
    const std::string address = dialog_->phonesPage().qrText();
    const std::string path = std::string(CORVANE_SCREENSHOT_DIR) + "/options_phones_page.png";
    const QImage image = renderToPng(dialog_->hwnd(), "options_phones_page.png");
    expectSkinAndButtons(image);
    if (dialog_->phonesPage().hosts().empty()) GTEST_SKIP() << "this PC has no address a phone could reach";
    EXPECT_EQ(address.rfind("https://", 0), 0u) << address;
    EXPECT_EQ(codesIn(path), "QR-Code:" + address + "\n");
}

}  // namespace
}  // namespace corvane::options_test
