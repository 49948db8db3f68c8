// Every text of the Options dialog can be read whole: both pages, in
// single-user mode and with a list of users, measured at VetchDraw's fonts.

#include "server/sha1_hex.h"
#include "tests/dialogs/options_fixture.h"
#include "tests/dialogs/text_fit.h"

namespace corvane::options_test {
namespace {

struct PageCase {
    const char* name;
    bool singleUser;
    COptionsDlg::Page page;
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
    open();
    showPage(shown.page);
    const std::vector<text_fit::CutText> cuts = text_fit::cutTexts(dialog_->hwnd(), *mainGraphicsHost());
    EXPECT_TRUE(cuts.empty()) << text_fit::describe(cuts);
}

INSTANTIATE_TEST_SUITE_P(Pages, OptionsTextFit,
                         ::testing::Values(PageCase{"MainPageSingleUser", true, COptionsDlg::MainPage},
                                           PageCase{"UsersPageSingleUser", true, COptionsDlg::UsersPage},
                                           PageCase{"MainPageWithUsers", false, COptionsDlg::MainPage},
                                           PageCase{"UsersPageWithUsers", false, COptionsDlg::UsersPage}),
                         [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane::options_test
