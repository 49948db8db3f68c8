// Every text of the Options dialog can be read whole: every page, in
// single-user mode and with a list of users, measured at VetchDraw's fonts;
// the phones' page with its listener on and a fingerprint, and off without.

#include "server/sha1_hex.h"
#include "tests/dialogs/options_fixture.h"
#include "tests/dialogs/text_fit.h"

namespace corvane::options_test {
namespace {

struct PageCase {
    const char* name;
    bool singleUser;
    COptionsDlg::Page page;
    bool https = false;
};

class OptionsTextFit : public OptionsTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(OptionsTextFit, NoTextIsCutOff) {
    const PageCase& shown = GetParam();
    host_.programGroup().setBool("Single user", shown.singleUser);
    host_.singleUser().PasswordDigest = sha1Hex("solo");
    for (const char* name : {"Alice", "bob"}) {
        UserRecord user;
        user.Name = name;
        user.Security = 10;
        user.PasswordDigest = sha1Hex(name);
        host_.users().push_back(user);
    }
    if (shown.https) {
        host_.programGroup().setInteger("HTTPS port", 8443);
        host_.securePortNumber = 8443;
        host_.fingerprint =
            "3F:A9:07:C2:5B:1E:D4:88:60:2A:F1:9C:4E:B7:13:D0:05:6E:A2:3B:C9:47:8F:E1:2D:90:B4:6A:17:C8:5E:F3";
    }
    open();
    showPage(shown.page);
    const std::vector<text_fit::CutText> cuts = text_fit::cutTexts(dialog_->hwnd(), *mainGraphicsHost());
    EXPECT_TRUE(cuts.empty()) << text_fit::describe(cuts);
}

INSTANTIATE_TEST_SUITE_P(Pages, OptionsTextFit,
                         ::testing::Values(PageCase{"MainPageSingleUser", true, COptionsDlg::MainPage},
                                           PageCase{"UsersPageSingleUser", true, COptionsDlg::UsersPage},
                                           PageCase{"MainPageWithUsers", false, COptionsDlg::MainPage},
                                           PageCase{"UsersPageWithUsers", false, COptionsDlg::UsersPage},
                                           PageCase{"PhonesPageServing", true, COptionsDlg::PhonesPage, true},
                                           PageCase{"PhonesPageOff", false, COptionsDlg::PhonesPage, false}),
                         [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane::options_test
