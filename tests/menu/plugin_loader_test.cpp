// Discovery and binding against real plug-in libraries, each scenario a
// program folder whose Plugins folder holds exactly the libraries it is about.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "menu/plugin_loader.h"

namespace corvane {
namespace {

// Runs loadPlugins on fixture folders and checks which libraries get bound, what their bindings
// hold and how long the libraries stay mapped. PluginHost carries the program's callbacks in, and
// the returned LoadedPlugins holds the bindings, so several tests end its scope on purpose and
// then ask isLoaded what is left. All the libraries live in the test process, so a count kept
// inside one can carry over between tests and is compared as a difference.
std::string scenario(const std::string& name) { return std::string(CORVANE_MENU_FIXTURES) + "/" + name; }

// The file name comes without its extension: "menus" and "menu_fixture_full" give
// menus/Plugins/menu_fixture_full.so under the fixture folder.
std::string library(const std::string& scenarioName, const std::string& file) {
    return scenario(scenarioName) + "/Plugins/" + file + ".so";
}

// Whether the process still has the library mapped, without mapping it.
bool isLoaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    // A successful RTLD_NOLOAD call also adds a reference; without this dlclose the query itself
    // would keep the library mapped and spoil later checks.
    dlclose(handle);
    return true;
}

// Only the address of this function matters: it is handed to the host and compared with what the
// graphics plug-ins received.
void testGradient(uint32_t, uint32_t, int32_t, int32_t, int32_t, int32_t, CvHandle) {}

TEST(PluginLoader, MissingOrEmptyPluginsFolderLoadsNothing) {
    for (const std::string& folder : {scenario("empty"), scenario("no-such-program-folder")}) {
        const LoadedPlugins loaded = loadPlugins(folder);
        EXPECT_TRUE(loaded.Graphics.empty()) << folder;
        // -1 means no active graphics plug-in, because 0 would name the first entry of Graphics.
        EXPECT_EQ(loaded.ActiveGraphics, -1) << folder;
        EXPECT_TRUE(loaded.Menus.empty()) << folder;
        EXPECT_EQ(loaded.Connection, nullptr) << folder;
    }
}

TEST(PluginLoader, LibrariesWithoutInitializeOrKindAreIgnoredAndUnloaded) {
    int menusBound = 0;
    PluginHost host;
    // The count must stay at zero, which shows that the callback does not run for a library that
    // is turned down.
    host.MenuBound = [&](MenuPlugin&) { ++menusBound; };
    const LoadedPlugins loaded = loadPlugins(scenario("ignored"), host);
    EXPECT_TRUE(loaded.Graphics.empty());
    EXPECT_EQ(loaded.ActiveGraphics, -1);
    EXPECT_TRUE(loaded.Menus.empty());
    EXPECT_EQ(loaded.Connection, nullptr);
    EXPECT_EQ(menusBound, 0);
    // One library lacks Initialize and the other leaves its kind at -1; both have to be closed
    // again once that is known.
    EXPECT_FALSE(isLoaded(library("ignored", "menu_fixture_no_initialize")));
    EXPECT_FALSE(isLoaded(library("ignored", "menu_fixture_kind_unset")));
}

TEST(PluginLoader, TheConnectionPluginFoundLastWins) {
    const std::string first = library("connections", "menu_fixture_conn_first");
    const std::string second = library("connections", "menu_fixture_conn_second");
    {
        // The inner block ends the life of the bindings before the last check, which expects the
        // library to be gone by then.
        const LoadedPlugins loaded = loadPlugins(scenario("connections"));
        ASSERT_NE(loaded.Connection, nullptr);
        EXPECT_EQ(loaded.Connection->Name, "Second");
        EXPECT_EQ(loaded.Connection->Description, "Test carrier Second");
        ASSERT_NE(loaded.Connection->Listen, nullptr);
        // The fixture returns its port argument as the handle, so 8080 coming back shows that the
        // right export is bound and the port arrives in second place.
        EXPECT_EQ(loaded.Connection->Listen(0, 8080), 8080u);
        EXPECT_NE(loaded.Connection->Disconnect, nullptr);
        EXPECT_NE(loaded.Connection->Send, nullptr);
        EXPECT_NE(loaded.Connection->Delete, nullptr);
        // The fixture does not export these four, and a missing export leaves a null pointer that
        // a caller must test before calling.
        EXPECT_EQ(loaded.Connection->Connect, nullptr);
        EXPECT_EQ(loaded.Connection->ListenSecure, nullptr);
        EXPECT_EQ(loaded.Connection->GetErrorMessage, nullptr);
        EXPECT_EQ(loaded.Connection->SetPreference, nullptr);
        EXPECT_FALSE(isLoaded(first)) << "the replaced connection plug-in stays mapped";
        EXPECT_TRUE(isLoaded(second));
        EXPECT_TRUE(loaded.Menus.empty());
        EXPECT_TRUE(loaded.Graphics.empty());
    }
    EXPECT_FALSE(isLoaded(second)) << "the connection binding did not unload its library";
}

// Opens a fixture library a second time to read its counters. dlopen gives the same loaded
// instance for the same file, so the probe sees the variables that the loader's calls change, and
// its own reference keeps them alive until the probe is destroyed.
struct GraphicsProbe {
    explicit GraphicsProbe(const std::string& path) : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~GraphicsProbe() {
        if (handle != nullptr) dlclose(handle);
    }
    template <typename T>
    T call(const char* name) const {
        // dlsym returns an untyped address, so T must match the export's real return type; nothing
        // checks it. A missing export yields T{}, which is 0 or null.
        auto function = reinterpret_cast<T (*)()>(dlsym(handle, name));
        return function != nullptr ? function() : T{};
    }
    int calls() const { return call<int>("TestInitializeGraphicsCalls"); }
    void* handle;
};

TEST(PluginLoader, TheFirstGraphicsPluginIsActiveAndEveryOneIsInitialisedOnce) {
    // Holding the libraries open first lets the test read their call counts
    // before and after discovery, whatever ran earlier in this process.
    const GraphicsProbe first(library("graphics", "menu_fixture_gfx_first"));
    const GraphicsProbe second(library("graphics", "menu_fixture_gfx_second"));
    // Later calls look names up through these handles, so the test stops here if either library
    // failed to open.
    ASSERT_NE(first.handle, nullptr) << dlerror();
    ASSERT_NE(second.handle, nullptr) << dlerror();
    const int firstBefore = first.calls();
    const int secondBefore = second.calls();

    PluginHost host;
    host.Gradient = testGradient;
    const LoadedPlugins loaded = loadPlugins(scenario("graphics"), host);

    ASSERT_EQ(loaded.Graphics.size(), 2u);
    // Both plug-ins are kept, but the one at index 0 stays active when the second is found.
    EXPECT_EQ(loaded.ActiveGraphics, 0);
    const GraphicsPlugin& active = *loaded.Graphics[0];
    const GraphicsPlugin& other = *loaded.Graphics[1];
    EXPECT_EQ(active.Name, "First");
    EXPECT_EQ(active.Description, "Test skin First");
    EXPECT_EQ(other.Name, "Second");

    EXPECT_EQ(first.calls(), firstBefore + 1);
    // The plug-in that is not active is initialised too, and exactly once.
    EXPECT_EQ(second.calls(), secondBefore + 1);
    // The owner passed to the library is the address of its own GraphicsPlugin, so that object
    // must stay where it is after InitializeGraphics has run.
    EXPECT_EQ(first.call<void*>("TestLastHostOwner"), &active);
    EXPECT_EQ(second.call<void*>("TestLastHostOwner"), &other);
    EXPECT_EQ(first.call<GradientFillProc>("TestLastHostGradient"), &testGradient);
    EXPECT_EQ(second.call<GradientFillProc>("TestLastHostGradient"), &testGradient);

    // Only what a library exports is bound.
    ASSERT_NE(active.DrawButton, nullptr);
    ASSERT_NE(active.GetTitleBarHeight, nullptr);
    // The two heights differ, 21 and 29, so bindings swapped by mistake would show.
    EXPECT_EQ(active.GetTitleBarHeight(), 21);
    ASSERT_NE(active.GetBorderHeight, nullptr);
    EXPECT_EQ(active.GetBorderHeight(), 29);
    EXPECT_EQ(active.LayoutDialog, nullptr);
    EXPECT_EQ(active.GetFrameBorderInfo, nullptr);
    EXPECT_NE(other.InitializeGraphics, nullptr);
    EXPECT_EQ(other.DrawButton, nullptr);
    EXPECT_EQ(other.GetTitleBarHeight, nullptr);
}

// Connection and menu bindings release their library when they are destroyed; graphics bindings do
// not, so a library's call count continues across later loads in the same process.
TEST(PluginLoader, GraphicsLibrariesStayMappedAfterTheirBindingsAreGone) {
    { const LoadedPlugins loaded = loadPlugins(scenario("graphics")); }
    EXPECT_TRUE(isLoaded(library("graphics", "menu_fixture_gfx_first")));
    EXPECT_TRUE(isLoaded(library("graphics", "menu_fixture_gfx_second")));
}

// Loads the menus folder afresh for each test. The bound list holds plain pointers to menus that
// loaded owns, so they are valid only as long as loaded keeps those menus.
class MenuDiscovery : public ::testing::Test {
protected:
    void SetUp() override {
        PluginHost host;
        host.MenuBound = [this](MenuPlugin& menu) { bound.push_back(&menu); };
        loaded = loadPlugins(scenario("menus"), host);
    }
    // An unknown name records a failure without ending the test, and the static empty menu gives
    // the caller a reference that remains valid.
    MenuPlugin& menuNamed(const std::string& name) {
        for (auto& menu : loaded.Menus) {
            if (menu->Name == name) return *menu;
        }
        ADD_FAILURE() << "no menu plug-in named " << name;
        static MenuPlugin none;
        return none;
    }
    std::vector<MenuPlugin*> bound;
    LoadedPlugins loaded;
};

TEST_F(MenuDiscovery, EveryMenuIsBoundOnceInSortedLoadOrder) {
    std::vector<std::string> names;
    for (const auto& menu : loaded.Menus) names.push_back(menu->Name);
    // File names: canadd_only, full, no_remoteinit, null_name, template_only.
    EXPECT_EQ(names, (std::vector<std::string>{"CanAdd-only", "Full Menu", "No-RemoteInit", "Null-name",
                                               "Template-only"}));
    ASSERT_EQ(bound.size(), loaded.Menus.size());
    // The callback must get the very object that ends up in Menus, in the same order, so a host
    // can keep the pointer it was given.
    for (std::size_t i = 0; i < bound.size(); ++i) EXPECT_EQ(bound[i], loaded.Menus[i].get());
    for (const auto& menu : loaded.Menus) {
        EXPECT_EQ(menu->Kind, CV_PLUGIN_KIND_MENU);
        EXPECT_NE(menu->Library, nullptr);
        EXPECT_NE(menu->Initialize, nullptr);
        // The fixtures' Initialize sets only kind, name and description, so these three values are
        // the program's own defaults.
        EXPECT_TRUE(menu->Active);
        EXPECT_EQ(menu->Index, -1);
        EXPECT_EQ(menu->SecurityRequired, -1);
    }
    EXPECT_TRUE(loaded.Graphics.empty());
    EXPECT_EQ(loaded.Connection, nullptr);
}

TEST_F(MenuDiscovery, FullMenuIsTakenOver) {
    MenuPlugin& menu = menuNamed("Full Menu");
    EXPECT_EQ(menu.Description, "Every kind of option");
    EXPECT_EQ(menu.MenuName, "Full");
    ASSERT_EQ(menu.Options.size(), 11u);
    // The plug-in sends every option with Index -1; the positions 0 to 10 are filled in while the
    // menu is taken over.
    for (int32_t i = 0; i < 11; ++i) EXPECT_EQ(menu.Options[i]->Index, i);
    EXPECT_EQ(menu.Options[0]->PluginCode, 40045);
    EXPECT_EQ(menu.Options[2]->PhoneKind, PhoneKind::Input);
    EXPECT_EQ(textOf(menu.Options[2]->LastText), "50");
    EXPECT_EQ(menu.Options[3]->PhoneKind, PhoneKind::List);
    EXPECT_EQ(menu.Options[4]->PhoneKind, PhoneKind::Confirm);

    // 8 declared a link to 7 only; 9's link points outside the list.
    EXPECT_EQ(menu.Options[7]->LinkedIndex, 8);
    EXPECT_EQ(menu.Options[8]->LinkedIndex, 7);
    // With 11 options, 42 matches nothing and is kept as it came, so a user of LinkedIndex must
    // check the range first.
    EXPECT_EQ(menu.Options[9]->LinkedIndex, 42);
    EXPECT_EQ(menu.Options[0]->LinkedIndex, -1);

    EXPECT_EQ(menu.FirstUserOption, 7);
    EXPECT_EQ(menu.CanAdd, 1);
    EXPECT_EQ(textOf(menu.AddTemplate.ID), "Bookmark");
    ASSERT_NE(menu.AddTemplate.AddCaption, nullptr);
    EXPECT_STREQ(menu.AddTemplate.AddCaption, "Add a bookmark");
}

TEST_F(MenuDiscovery, SubmenuPagesWriteBackIntoThePluginsRecords) {
    MenuPlugin& menu = menuNamed("Full Menu");
    // A submenu is looked up by the ID of the option that owns it, "Sites", and not by its title,
    // "Favourite sites".
    MenuPage* page = findSubmenu(menu, "Sites");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Title, "Favourite sites");
    EXPECT_EQ(page->Owner, &menu);
    EXPECT_EQ(canAddOf(menu, "Sites"), 1);
    // Each page has its own first user option: 2 here, while the top level of the same menu has 7.
    EXPECT_EQ(firstUserOptionOf(menu, "Sites"), 2);
    EXPECT_STREQ(addTemplateOf(menu, "Sites").AddCaption, "Add a site");

    // The definition's entry addresses are the plug-in's own records.
    ASSERT_EQ(page->Definition.EntryCount, 2);
    OptionRecord* const* pluginEntries = page->Definition.Entries;
    for (int32_t i = 0; i < 2; ++i) {
        // The plug-in set 17 on its second entry, and its own record now reads 1, the entry's
        // position.
        EXPECT_EQ(pluginEntries[i]->Index, i);
        EXPECT_EQ(textOf(pluginEntries[i]->Submenu), "Sites");
        // The page holds separate copies, so position and owner ID have to be written to both the
        // copy and the plug-in's record.
        EXPECT_NE(page->Entries[i].get(), pluginEntries[i]);
        EXPECT_EQ(page->Entries[i]->Index, i);
        EXPECT_EQ(textOf(page->Entries[i]->Submenu), "Sites");
    }
    EXPECT_STREQ(page->Entries[0]->FileFilter, "Pages (*.wml)|*.wml||");

    // An owner ID that fills its field lands in the entry cut to 255 characters.
    MenuPage* longPage = pageOf(*menu.Options[10]);
    ASSERT_NE(longPage, nullptr);
    // A null name in the definition becomes an empty title.
    EXPECT_EQ(longPage->Title, "");
    OptionRecord* deep = longPage->Definition.Entries[0];
    EXPECT_EQ(textOf(deep->Submenu), std::string(255, 'L'));
    EXPECT_EQ(deep->FileFilter, nullptr);
}

TEST_F(MenuDiscovery, WrappersCallTheExportsThatExist) {
    MenuPlugin& full = menuNamed("Full Menu");
    OptionRecord& play = *full.Options[0];
    ASSERT_NE(full.phoneText(&play), nullptr);
    EXPECT_STREQ(full.phoneText(&play), "Play");
    // The export exists here and returns null itself, so a caller cannot tell a hidden option from
    // a plug-in without GetPhoneText by the result alone.
    EXPECT_EQ(full.phoneText(full.Options[6].get()), nullptr);  // hidden on the phone

    // The plug-in walks the fields until it meets a null name, so the closing pair is required.
    PostedField fields[] = {{"Input", "7"}, {nullptr, nullptr}};
    ExecuteResult* result = full.execute(full.Options[2].get(), fields);
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result->Message, "Ran Volume Input=7");
    EXPECT_EQ(textOf(full.Options[2]->LastText), "after");  // the program's own copy was handed over

    MenuPage* page = findSubmenu(full, "Sites");
    EXPECT_STREQ(full.menuText(&page->Definition), "Heading of Favourite sites");
    full.setPreferences(nullptr);  // not exported: nothing is called
    full.getPreferences(nullptr);

    MenuPlugin& bare = menuNamed("No-RemoteInit");
    // Without the export each wrapper returns null, even though the records passed in are valid
    // ones from another menu.
    EXPECT_EQ(bare.phoneText(&play), nullptr);
    EXPECT_EQ(bare.execute(&play, fields), nullptr);
    EXPECT_EQ(bare.menuText(&page->Definition), nullptr);
}

TEST_F(MenuDiscovery, DefinitionRulesForNameTemplateAndCanAdd) {
    struct Case {
        const char* plugin;
        const char* menuName;
        std::size_t options;
        int32_t canAdd;
        const char* templateId;
    };
    // CanAdd counts only together with a template. Template-only never writes it, so the 9 was
    // there before RemoteInit ran; CanAdd-only writes 1 without a template and ends with 0.
    const Case cases[] = {
        {"Template-only", "Template-only", 2, 9, "Added"},  // CanAdd left as the program set it
        {"CanAdd-only", "CanAdd-only", 2, 0, ""},           // no template: CanAdd ignored
        {"Null-name", "", 2, 0, ""},
        {"No-RemoteInit", "", 0, 0, ""},
    };
    for (const Case& c : cases) {
        MenuPlugin& menu = menuNamed(c.plugin);
        EXPECT_EQ(menu.MenuName, c.menuName) << c.plugin;
        EXPECT_EQ(menu.Options.size(), c.options) << c.plugin;
        EXPECT_EQ(menu.CanAdd, c.canAdd) << c.plugin;
        EXPECT_EQ(textOf(menu.AddTemplate.ID), c.templateId) << c.plugin;
        EXPECT_EQ(menu.FirstUserOption, -1) << c.plugin;
        // This holds both for a template taken from the plug-in and for the default one in the
        // other menus.
        EXPECT_EQ(menu.AddTemplate.Index, -1) << c.plugin;
        EXPECT_EQ(menu.AddTemplate.SecurityRequired, 100) << c.plugin;
    }
    EXPECT_EQ(menuNamed("No-RemoteInit").RemoteInit, nullptr);
    // Both menus have an empty MenuName for different reasons: this one ran RemoteInit and
    // delivered two options, the other has no such export.
    EXPECT_NE(menuNamed("Null-name").RemoteInit, nullptr);
}

TEST(PluginLoader, AMenuUnloadsItsLibraryWhenItIsFreed) {
    const std::string full = library("menus", "menu_fixture_full");
    {
        LoadedPlugins loaded = loadPlugins(scenario("menus"));
        ASSERT_FALSE(loaded.Menus.empty());
        EXPECT_TRUE(isLoaded(full));
    }
    // One reference left over from an earlier load in this process would also keep the library
    // mapped and fail this check.
    EXPECT_FALSE(isLoaded(full));
}

}  // namespace
}  // namespace corvane
