// The phones' page: what it stores for the HTTPS listener and what it
// refuses, what it shows a phone user (the addresses, the code, the
// fingerprint), the first start that leads to it, and its place in the
// dialog.

#include <filesystem>

#include "app/dialogs/phone_addresses.h"
#include "platform/interface_addresses.h"
#include "server/sha1_hex.h"
#include "tests/dialogs/options_fixture.h"

namespace corvane::options_test {
namespace {

using testing::readBytes;

constexpr const char* kFingerprint =
    "3F:A9:07:C2:5B:1E:D4:88:60:2A:F1:9C:4E:B7:13:D0:05:6E:A2:3B:C9:47:8F:E1:2D:90:B4:6A:17:C8:5E:F3";

class OptionsPhonesPage : public OptionsTest {
protected:
    OptionsPhonesPage() {
        host_.singleUser().PasswordDigest = sha1Hex("solo");
        host_.programGroup().setInteger("Port", 8080);
    }

    Hwnd serve() const { return phonesControl(COptionsPhones::kServeId); }
    Hwnd port() const { return phonesControl(COptionsPhones::kPortId); }
    std::string addresses() const { return getWindowText(phonesControl(COptionsPhones::kAddressesId)); }
    std::string storedLine(int32_t port) const {
        return "<Preference ID=\"HTTPS port\" Type=\"1\">" + std::to_string(port) + "</Preference>";
    }
};

struct StoreCase {
    const char* name;
    std::optional<int32_t> stored;   // "HTTPS port" before
    bool checkedBefore;              // what the page shows for it
    std::string portBefore;
    bool check;                      // whether the box is clicked
    std::string typed;               // into the port field, when not empty
    std::optional<int32_t> after;    // "HTTPS port" after OK; nothing: absent
};

class PhonesPageStores : public OptionsPhonesPage, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(PhonesPageStores, ThePortOnOkAndZeroWhenSwitchedOff) {
    const StoreCase& c = GetParam();
    if (c.stored) host_.programGroup().setInteger("HTTPS port", *c.stored);
    open(COptionsDlg::PhonesPage);
    ASSERT_EQ(dialog_->sheet().activeIndex(), COptionsDlg::PhonesPage);
    EXPECT_EQ(isChecked(serve()), c.checkedBefore);
    EXPECT_EQ(getWindowText(port()), c.portBefore);
    EXPECT_EQ(isWindowEnabled(port()), c.checkedBefore);
    if (c.check) click(serve());
    if (!c.typed.empty()) typeInto(port(), c.typed);
    click(button(IDOK));
    EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0].text);
    EXPECT_FALSE(dialogOpen());
    const std::string file = readBytes(host_.settingsPath());
    if (c.after) {
        EXPECT_EQ(host_.programGroup().lookup("HTTPS port").Integer, *c.after);
        EXPECT_NE(file.find(storedLine(*c.after)), std::string::npos) << file;
    } else {
        EXPECT_FALSE(host_.programGroup().contains("HTTPS port"));
        EXPECT_EQ(file.find("HTTPS port"), std::string::npos) << file;
    }
    // The main page's port went through as it was.
    EXPECT_EQ(host_.programGroup().lookup("Port").Integer, 8080);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhonesPageStores,
    ::testing::Values(StoreCase{"OffAndNeverOnStoresNothing", std::nullopt, false, "8443", false, "", std::nullopt},
                      StoreCase{"SwitchedOnTakesTheOfferedPort", std::nullopt, false, "8443", true, "", 8443},
                      StoreCase{"SwitchedOnOnAnotherPort", std::nullopt, false, "8443", true, "9443", 9443},
                      StoreCase{"StoredZeroIsOff", 0, false, "8443", false, "", 0},
                      StoreCase{"StoredPortIsShownAndKept", 4443, true, "4443", false, "", 4443},
                      StoreCase{"SwitchedOffStoresZero", 4443, true, "4443", true, "", 0},
                      StoreCase{"TheWapPortIsNoHttpsPortAndShowsAsOff", 8080, false, "8443", false, "", 0}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    std::string typed;
    std::string box;
};

class PhonesPageRefuses : public OptionsPhonesPage, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(PhonesPageRefuses, APortThatCannotServeAndSavesNothing) {
    const RefusedCase& c = GetParam();
    open(COptionsDlg::PhonesPage);
    click(serve());
    typeInto(port(), c.typed);
    click(button(IDOK));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, c.box);
    EXPECT_EQ(boxes_[0].owner, dialog_->hwnd());
    EXPECT_TRUE(dialogOpen());
    EXPECT_EQ(dialog_->sheet().activeIndex(), COptionsDlg::PhonesPage);
    EXPECT_FALSE(host_.programGroup().contains("HTTPS port"));
    EXPECT_FALSE(std::filesystem::exists(host_.settingsPath()));
    EXPECT_EQ(host_.saves, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhonesPageRefuses,
    ::testing::Values(
        RefusedCase{"Zero", "0", "\"0\" is not a port. The HTTPS port must be a whole number from 1 to 65535."},
        RefusedCase{"TooLarge", "65536",
                    "\"65536\" is not a port. The HTTPS port must be a whole number from 1 to 65535."},
        RefusedCase{"ThePhonesOwn", "8080",
                    "Port 8080 is where WAP phones are served. Please choose another port for HTTPS."}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(OptionsPhonesPage, ShowsEachAddressTheCodeOfTheFirstAndTheFingerprint) {
    const int phones = freePort();
    host_.programGroup().setInteger("Port", phones);
    ASSERT_TRUE(host_.startServer());
    host_.programGroup().setInteger("HTTPS port", 8443);
    host_.securePortNumber = 8443;
    host_.fingerprint = kFingerprint;
    open(COptionsDlg::PhonesPage);
    const std::vector<std::string> hosts = phoneReachableHosts(platform::interfaceAddresses());
    ASSERT_EQ(dialog_->phonesPage().hosts(), hosts);
    if (hosts.empty()) GTEST_SKIP() << "this PC has no address a phone could reach";
    std::string expected;
    for (const std::string& host : hosts) {
        expected += (expected.empty() ? "" : "\n") + httpsAddress(host, 8443) + "\n  WAP " + wapAddress(host, phones);
    }
    EXPECT_EQ(addresses(), expected);
    EXPECT_EQ(dialog_->phonesPage().qrText(), httpsAddress(hosts.front(), 8443));
    EXPECT_EQ(getWindowText(phonesControl(COptionsPhones::kQrCodeId)), httpsAddress(hosts.front(), 8443));
    EXPECT_EQ(getWindowText(phonesControl(COptionsPhones::kFingerprintStartId)), "3FA9 07C2");
    EXPECT_EQ(getWindowText(phonesControl(COptionsPhones::kFingerprintId)),
              "3FA9 07C2 5B1E D488\n602A F19C 4EB7 13D0\n056E A23B C947 8FE1\n2D90 B46A 17C8 5EF3");

    // Another port typed: not served yet, and the code follows it.
    typeInto(port(), "9443");
    EXPECT_EQ(addresses().substr(0, addresses().find('\n')), "Press Apply to serve:");
    EXPECT_EQ(dialog_->phonesPage().qrText(), httpsAddress(hosts.front(), 9443));
    // Switched off: no code, and only where WAP phones go.
    click(serve());
    EXPECT_FALSE(isWindowEnabled(port()));
    EXPECT_EQ(dialog_->phonesPage().qrText(), "");
    EXPECT_EQ(getWindowText(phonesControl(COptionsPhones::kQrCodeId)), "");
    EXPECT_EQ(addresses().find("https://"), std::string::npos) << addresses();
    EXPECT_NE(addresses().find(wapAddress(hosts.front(), phones)), std::string::npos) << addresses();
    // With the server stopped, switched on again: served once the server is.
    host_.toggleServer();
    click(serve());
    EXPECT_EQ(addresses().substr(0, addresses().find('\n')), "Served once the server is on:");
}

TEST_F(OptionsPhonesPage, WithoutACertificateYetSaysWhenOneIsMade) {
    open(COptionsDlg::PhonesPage);
    EXPECT_EQ(getWindowText(phonesControl(COptionsPhones::kFingerprintStartId)), "");
    EXPECT_EQ(getWindowText(phonesControl(COptionsPhones::kFingerprintId)), "Made when HTTPS is first served.");
}

TEST_F(OptionsPhonesPage, IsTheThirdTabAfterTheDescribedOnes) {
    open();
    ASSERT_EQ(dialog_->sheet().pageCount(), 3);
    EXPECT_EQ(dialog_->sheet().page(COptionsDlg::MainPage)->caption(), "Main");
    EXPECT_EQ(dialog_->sheet().page(COptionsDlg::UsersPage)->caption(), "Users");
    EXPECT_EQ(dialog_->sheet().page(COptionsDlg::PhonesPage)->caption(), "Phones");
    EXPECT_EQ(dialog_->sheet().activeIndex(), COptionsDlg::MainPage);
}

// The first start and the users page: the page shown after an add or
// update, and after an apply.
class PhonesPageNext : public OptionsTest {
protected:
    // "&Add/update user" with these fields typed (the name only when given).
    void addOrUpdate(const std::string& name, const std::string& password, const std::string& verify) {
        if (!name.empty()) typeInto(usersControl(COptionsUsers::kNameId), name);
        typeInto(usersControl(COptionsUsers::kPasswordId), password);
        typeInto(usersControl(COptionsUsers::kVerifyId), verify);
        click(usersControl(COptionsUsers::kAddUpdateId));
        pump();
    }
    void apply() {
        click(button(COptionsDlg::kApplyId));
        pump();
    }
    int shown() const { return dialog_->sheet().activeIndex(); }
};

// A first start: the users page and its box first, as described; once a
// password is set the phones' page comes next, once.
TEST_F(PhonesPageNext, AFirstStartShowsThePhonesPageOnceSomeoneCanLogIn) {
    open(COptionsDlg::PhonesPage);
    pump();
    ASSERT_EQ(boxTexts(), std::vector<std::string>{"You need to set a password or create a user."});
    EXPECT_EQ(dialog_->sheet().activeIndex(), COptionsDlg::UsersPage);
    // A refused password leaves the users page shown.
    addOrUpdate("", "secret-one", "secret-two");
    EXPECT_EQ(shown(), COptionsDlg::UsersPage);
    addOrUpdate("", "secret-one", "secret-one");
    EXPECT_EQ(shown(), COptionsDlg::PhonesPage);
    // Once: back on the users page, a second update stays there.
    showPage(COptionsDlg::UsersPage);
    addOrUpdate("", "secret-one", "secret-one");
    EXPECT_EQ(shown(), COptionsDlg::UsersPage);
}

// With a list of users more may follow the first: the phones' page comes
// with the Apply that hands them over, once.
TEST_F(PhonesPageNext, AFirstStartWithAListOfUsersShowsThePhonesPageAtApply) {
    host_.programGroup().setBool("Single user", false);
    open();
    pump();
    ASSERT_EQ(shown(), COptionsDlg::UsersPage);
    for (const std::string name : {"alice", "bob"}) {
        addOrUpdate(name, name + "-pass", name + "-pass");
        EXPECT_EQ(shown(), COptionsDlg::UsersPage) << name;
        // The new-user row again, for the next one.
        const Hwnd list = usersControl(COptionsUsers::kListId);
        const auto rows = static_cast<int>(sendMessage(list, LB_GETCOUNT, 0, 0));
        sendMessage(list, LB_SETCURSEL, rows - 1, 0);
        sendMessage(dialog_->usersPage().hwnd(), WM_COMMAND, makeWParam(COptionsUsers::kListId, LBN_SELCHANGE),
                    static_cast<LPARAM>(list));
    }
    EXPECT_EQ(dialog_->usersPage().users().size(), 2u);
    apply();
    EXPECT_EQ(host_.users().size(), 2u);
    EXPECT_EQ(shown(), COptionsDlg::PhonesPage);
    showPage(COptionsDlg::UsersPage);
    apply();
    EXPECT_EQ(shown(), COptionsDlg::UsersPage);
}

TEST_F(PhonesPageNext, WithSomeoneWhoCouldLogInAlreadyTheUsersPageStays) {
    host_.singleUser().PasswordDigest = sha1Hex("solo");
    open();
    showPage(COptionsDlg::UsersPage);
    addOrUpdate("", "another-one", "another-one");
    EXPECT_EQ(shown(), COptionsDlg::UsersPage);
    apply();
    EXPECT_EQ(host_.singleUser().PasswordDigest, sha1Hex("another-one"));
    EXPECT_EQ(shown(), COptionsDlg::UsersPage);
}

}  // namespace
}  // namespace corvane::options_test
