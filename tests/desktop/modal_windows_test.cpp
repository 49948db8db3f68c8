// The program's modal windows at a desktop: each is owned by the window it
// runs over, kept above it and given the keys while the owner takes none;
// the program ends from every path with one of them open, its settings
// saved, and starts again at once; the first start's "No Users" box leaves
// the activation where it belongs.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "corvane_desktop.h"
#include "server/sha1_hex.h"

namespace desktop_test {
namespace {

constexpr const char* kCloseMessageName = "{2F9C6A41-E835-4C07-B1D2-7A5E30C8F164}";
// A plug-in's group that is not there: the save at the end drops it.
constexpr const char* kGoneGroup = "\t<Group ID=\"Gone\">\r\n\t</Group>\r\n";
constexpr int kEndWaitMs = 5'000;
constexpr int kSkinTop = MainWindowFace::kBorder + MainWindowFace::kTitleBar;

// Single-user mode without a password: nobody could log in yet.
std::string settingsWithoutUsers() {
    return "<?xml version=\"1.0\">\r\n\r\n<Preferences>\r\n\t<Users>\r\n\t</Users>\r\n"
           "\t<Group ID=\"Vetch Corvane\">\r\n"
           "\t\t<Preference ID=\"Port\" Type=\"1\">@PORT@</Preference>\r\n"
           "\t\t<Preference ID=\"Single user\" Type=\"3\">true</Preference>\r\n"
           "\t</Group>\r\n" +
           std::string(kGoneGroup) + "</Preferences>";
}

// The window that WM_TRANSIENT_FOR of window names; 0 for none.
WindowId transientFor(const XDesktop& desktop, WindowId window) {
    const std::string text = desktop.property(window, "WM_TRANSIENT_FOR");
    const std::size_t hash = text.find("# ");
    return hash == std::string::npos ? 0 : std::stoul(text.substr(hash + 2), nullptr, 16);
}

enum class Modal { Options, NoUsersBox, MenuEditor, OptionEditor, MessageSender, MessageBox };

const char* nameOf(Modal modal) {
    switch (modal) {
    case Modal::Options: return "Options";
    case Modal::NoUsersBox: return "NoUsersBox";
    case Modal::MenuEditor: return "MenuEditor";
    case Modal::OptionEditor: return "OptionEditor";
    case Modal::MessageSender: return "MessageSender";
    case Modal::MessageBox: return "MessageBox";
    }
    return "";
}
void PrintTo(Modal modal, std::ostream* out) { *out << nameOf(modal); }

// A modal window on the screen, and the window it runs over.
struct Opened {
    WindowId window = 0;
    WindowId owner = 0;
};

class ModalWindows : public ::testing::Test {
protected:
    ModalWindows() : desktop_(XDesktop::Options{true, true}) {}
    void SetUp() override { ASSERT_EQ(desktop_.problem(), ""); }

    void start(const std::string& preferences) {
        corvane_ = std::make_unique<CorvaneOnTheDesktop>(desktop_, preferences);
        ASSERT_TRUE(corvane_->process().running()) << corvane_->process().output();
        const auto window = corvane_->mainWindow();
        ASSERT_TRUE(window) << "no main window\n" << corvane_->process().output();
        main_ = *window;
    }

    static std::string settingsFor(Modal modal) {
        return modal == Modal::NoUsersBox ? settingsWithoutUsers() : corvaneSettings(kGoneGroup);
    }

    // The managed window that appears after before was taken, its name matching pattern.
    std::optional<WindowId> newWindow(const std::vector<WindowId>& before, const std::string& pattern) const {
        const std::regex name(pattern);
        std::optional<WindowId> found;
        waitUntil([&] {
            for (WindowId id : desktop_.managedWindows()) {
                if (std::find(before.begin(), before.end(), id) != before.end()) continue;
                const auto info = desktop_.info(id);
                if (info && info->viewable() && std::regex_search(info->name, name)) {
                    found = id;
                    return true;
                }
            }
            return false;
        }, kWaitMs);
        return found;
    }

    // Opens the modal window as a user does, and waits until it is there.
    std::optional<Opened> open(Modal modal) {
        const MainWindowFace face(main_.geometry);
        const auto before = desktop_.managedWindows();
        switch (modal) {
        case Modal::Options:
        case Modal::NoUsersBox: {
            if (!desktop_.click(face.optionsButton())) return std::nullopt;
            const auto options = newWindow(before, "^Corvane Options$");
            if (!options || modal == Modal::Options) return options ? std::optional(Opened{*options, main_.id}) : std::nullopt;
            const auto box = newWindow(before, "^No Users$");
            return box ? std::optional(Opened{*box, *options}) : std::nullopt;
        }
        case Modal::MenuEditor:
        case Modal::OptionEditor: {
            if (!desktop_.click(face.nameButton(0))) return std::nullopt;
            const auto editor = newWindow(before, "^Bookmarks properties$");
            if (!editor || modal == Modal::MenuEditor) return editor ? std::optional(Opened{*editor, main_.id}) : std::nullopt;
            // The first option's name button, right of its on/off button below the add button.
            const auto at = desktop_.info(*editor);
            if (!at || !desktop_.click(Point{at->geometry.x + at->geometry.width / 2, at->geometry.y + kSkinTop + 35 + 20})) {
                return std::nullopt;
            }
            const auto option = newWindow(before, "^Edit option - ");
            return option ? std::optional(Opened{*option, *editor}) : std::nullopt;
        }
        case Modal::MessageSender: {
            const auto windows = desktop_.topLevelWindows();
            if (!desktop_.click(face.helpButton()) || !desktop_.newPopup(windows)) return std::nullopt;
            // Its first entry.
            if (!desktop_.keys({"Down", "Return"})) return std::nullopt;
            const auto sender = newWindow(before, "^Send your input to Corvane!$");
            return sender ? std::optional(Opened{*sender, main_.id}) : std::nullopt;
        }
        case Modal::MessageBox: {
            // OK with a port that is none: the Options dialog says so in a box.
            if (!desktop_.click(face.optionsButton())) return std::nullopt;
            const auto options = newWindow(before, "^Corvane Options$");
            const auto shown = options ? desktop_.info(*options) : std::nullopt;
            if (!shown) return std::nullopt;
            const OptionsFace dialog(shown->geometry);
            const auto withOptions = desktop_.managedWindows();
            if (!typeInto(desktop_, dialog.portField(), "x") || !desktop_.click(dialog.okButton())) return std::nullopt;
            const auto box = newWindow(withOptions, "^Corvane$");
            return box ? std::optional(Opened{*box, *options}) : std::nullopt;
        }
        }
        return std::nullopt;
    }

    XDesktop desktop_;
    std::unique_ptr<CorvaneOnTheDesktop> corvane_;
    WindowInfo main_;
};

class EachModal : public ModalWindows, public ::testing::WithParamInterface<Modal> {};

// Owned, transient for its owner and above it; a click on the owner leaves
// it on top and the keys with it: Escape there closes it, where the main
// window would take no notice.
TEST_P(EachModal, IsTransientForItsOwnerAndStaysAboveItWithTheKeys) {
    const Modal modal = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(settingsFor(modal)));
    const auto opened = open(modal);
    ASSERT_TRUE(opened) << nameOf(modal) << " did not open\n" << corvane_->process().output();
    EXPECT_EQ(transientFor(desktop_, opened->window), opened->owner);
    EXPECT_TRUE(desktop_.hasWmState(opened->window, "_NET_WM_STATE_MODAL"));
    EXPECT_TRUE(waitUntil([&] { return desktop_.activeWindow() == opened->window; }));

    // A click on the owner where it shows beside the modal window: its left border.
    const auto owner = desktop_.info(opened->owner);
    ASSERT_TRUE(owner);
    ASSERT_TRUE(desktop_.click(Point{owner->geometry.x + 1, owner->geometry.y + owner->geometry.height / 2}));
    EXPECT_TRUE(waitUntil([&] { return desktop_.activeWindow() == opened->window; }))
        << "the active window is " << desktop_.activeWindow().value_or(0);
    EXPECT_TRUE(desktop_.isAbove(opened->window, opened->owner));
    ASSERT_TRUE(desktop_.keys({"Escape"}));
    EXPECT_TRUE(waitUntil([&] {
        const auto now = desktop_.info(opened->window);
        return !now || !now->viewable();
    })) << "Escape did not reach it";
    EXPECT_TRUE(corvane_->process().running());
}

INSTANTIATE_TEST_SUITE_P(Desktop, EachModal,
                         ::testing::Values(Modal::Options, Modal::NoUsersBox, Modal::MenuEditor, Modal::OptionEditor,
                                           Modal::MessageSender, Modal::MessageBox),
                         [](const ::testing::TestParamInfo<Modal>& info) { return std::string(nameOf(info.param)); });

enum class Ending { CloseMessage, Terminate, IconMenu };

const char* nameOf(Ending ending) {
    switch (ending) {
    case Ending::CloseMessage: return "CloseMessage";
    case Ending::Terminate: return "Terminate";
    case Ending::IconMenu: return "IconMenu";
    }
    return "";
}
void PrintTo(Ending ending, std::ostream* out) { *out << nameOf(ending); }

class EndingWithAModalOpen : public ModalWindows, public ::testing::WithParamInterface<std::tuple<Ending, Modal>> {
protected:
    bool endIt(Ending ending) {
        switch (ending) {
        case Ending::CloseMessage: return corvane_->broadcast(kCloseMessageName) == 0;
        case Ending::Terminate: return kill(corvane_->process().pid(), SIGTERM) == 0;
        case Ending::IconMenu: {
            const auto icon = corvane_->trayIcon();
            if (!icon) return false;
            const auto before = desktop_.topLevelWindows();
            // A right click that opens nothing on a loaded machine is repeated, as a user would.
            for (int attempt = 0; attempt < 3; ++attempt) {
                if (!desktop_.click(icon->geometry.centre(), 3)) return false;
                // "Close Corvane" is the last entry.
                if (desktop_.newPopup(before, 4'000)) return desktop_.keys({"Up", "Return"});
            }
            return false;
        }
        }
        return false;
    }
};

// Every modal loop ends first; the process ends with its settings saved,
// and a start right after it shows the window.
TEST_P(EndingWithAModalOpen, EndsWithinSecondsWithItsSettingsSavedAndStartsAgain) {
    const auto [ending, modal] = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(settingsFor(modal)));
    ASSERT_TRUE(open(modal)) << nameOf(modal) << " did not open\n" << corvane_->process().output();
    ASSERT_TRUE(endIt(ending));
    EXPECT_EQ(corvane_->process().waitForEnd(kEndWaitMs), 0) << corvane_->process().output();
    const std::string saved = corvane_->process().readFile("Preferences.xml");
    EXPECT_EQ(saved.find("\"Gone\""), std::string::npos) << "not saved:\n" << saved;
    EXPECT_NE(saved.find("<Group ID=\"Bookmarks\""), std::string::npos) << saved;

    auto again = corvane_->startAgain();
    EXPECT_TRUE(waitUntil([&] { return !corvane_->mainWindows().empty(); }, kWaitMs))
        << "a start right after shows no window";
    EXPECT_TRUE(again->running());
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, EndingWithAModalOpen,
    ::testing::Combine(::testing::Values(Ending::CloseMessage, Ending::Terminate, Ending::IconMenu),
                       ::testing::Values(Modal::Options, Modal::NoUsersBox, Modal::MenuEditor, Modal::OptionEditor,
                                         Modal::MessageSender, Modal::MessageBox)),
    [](const ::testing::TestParamInfo<std::tuple<Ending, Modal>>& info) {
        return std::string(nameOf(std::get<0>(info.param))) + "With" + nameOf(std::get<1>(info.param));
    });

// After the first start's box, the activation stays on the Options dialog,
// and what is typed goes into it: here the password of single-user mode.
TEST_F(ModalWindows, AfterTheNoUsersBoxTheOptionsDialogStaysActiveAndTakesWhatIsTyped) {
    ASSERT_NO_FATAL_FAILURE(start(settingsWithoutUsers()));
    const auto opened = open(Modal::NoUsersBox);
    ASSERT_TRUE(opened) << corvane_->process().output();
    ASSERT_TRUE(waitUntil([&] { return desktop_.activeWindow() == opened->window; }));
    ASSERT_TRUE(desktop_.keys({"Return"}));
    ASSERT_TRUE(waitUntil([&] { return desktop_.activeWindow() == opened->owner; }))
        << "the active window is " << desktop_.activeWindow().value_or(0);
    // Two seconds, sampled: no change of the active window at all.
    for (int sample = 0; sample < 40; ++sample) {
        ASSERT_EQ(desktop_.activeWindow().value_or(0), opened->owner) << "changed after " << sample * 50 << " ms";
        usleep(50'000);
    }
    // The focus is in the password field of the users page it shows.
    for (const char* field : {"first", "second"}) {
        ASSERT_TRUE(desktop_.keys({"End", "shift+Home"})) << field;
        ASSERT_TRUE(desktop_.run({"xdotool", "type", "--delay", "20", "pass-word"}).exitCode == 0) << field;
        ASSERT_TRUE(desktop_.keys({"Tab"})) << field;
    }
    const auto dialog = desktop_.info(opened->owner);
    ASSERT_TRUE(dialog);
    // "Update user" takes the password, and OK saves it.
    ASSERT_TRUE(desktop_.click(OptionsFace(dialog->geometry).addUpdate()));
    ASSERT_TRUE(desktop_.click(OptionsFace(dialog->geometry).okButton()));
    EXPECT_TRUE(waitUntil([&] {
        return corvane_->process().readFile("Preferences.xml").find(corvane::sha1Hex("pass-word")) != std::string::npos;
    })) << corvane_->process().readFile("Preferences.xml");
}

// The owner takes no input while its modal window runs: a click on the main
// window's close button ends nothing, and once the dialog is closed it does.
TEST_F(ModalWindows, TheMainWindowsCloseButtonWaitsForTheDialogOverIt) {
    ASSERT_NO_FATAL_FAILURE(start(corvaneSettings(kGoneGroup)));
    const auto opened = open(Modal::Options);
    ASSERT_TRUE(opened) << corvane_->process().output();
    ASSERT_TRUE(desktop_.click(MainWindowFace(main_.geometry).closeButton()));
    EXPECT_EQ(corvane_->process().waitForEnd(1'000), -1) << "ended under its dialog";
    ASSERT_TRUE(waitUntil([&] { return desktop_.activeWindow() == opened->window; }));
    ASSERT_TRUE(desktop_.keys({"Escape"}));
    ASSERT_TRUE(waitUntil([&] { return desktop_.searchByName("^Corvane Options$", true).empty(); }));
    ASSERT_TRUE(desktop_.click(MainWindowFace(main_.geometry).closeButton()));
    EXPECT_EQ(corvane_->process().waitForEnd(kEndWaitMs), 0) << corvane_->process().output();
}

}  // namespace
}  // namespace desktop_test
