#include "menu/execute_option.h"

#include <optional>
#include <vector>

#include "menu/menu_page.h"
#include "menu/menu_tree.h"
#include "menu/option_record.h"

namespace corvane {

namespace {

// The number at the start of text: leading blanks, an optional sign, then
// decimal digits up to the first other character; no digits give 0. Kept
// modulo 2^32 like every such number.
int32_t leadingNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

// The posted fields as Execute takes them: name/value pairs pointing into the
// request's fields, ended by a pair of nulls. Lives for one call.
std::vector<PostedField> postedFields(const FormFields& fields) {
    std::vector<PostedField> posted;
    posted.reserve(fields.size() + 1);
    for (const FormField& field : fields) posted.push_back({field.Name.c_str(), field.Value.c_str()});
    posted.push_back({nullptr, nullptr});
    return posted;
}

// The option path with the index of a user-added option taken off.
struct OptionAddress {
    std::string Path;
    std::optional<int32_t> Index;
};

OptionAddress parseAddress(const std::string& optionPath) {
    OptionAddress address{optionPath, std::nullopt};
    const std::size_t open = optionPath.find('(');
    if (open == std::string::npos || optionPath.find(')', open + 1) == std::string::npos) return address;
    address.Index = leadingNumber(optionPath.substr(open + 1));
    address.Path = optionPath.substr(0, optionPath.rfind('('));
    return address;
}

bool sameIndex(const OptionRecord& record, const std::optional<int32_t>& index) {
    return !index || record.Index == *index;
}

// Carrying out refuses exactly the options whose level is above the user's.
// For users of a non-negative level this is the display test (mayUse); the
// menu and a submenu's parent option are checked with mayUse itself.
bool refuses(int32_t securityRequired, int32_t userLevel) { return securityRequired > userLevel; }

class OptionRunner {
public:
    OptionRunner(MenuPlugin& menu, const FormFields& fields, int32_t userLevel)
        : menu_(menu), posted_(postedFields(fields)), userLevel_(userLevel) {}

    ExecuteOutcome topLevel(const OptionAddress& address) {
        ExecuteOutcome outcome;
        for (const auto& option : menu_.Options) {
            if (textOf(option->ID) != address.Path || !sameIndex(*option, address.Index)) continue;
            if (!menuIsOpen(menu_, userLevel_) || !option->Active) return outcome;
            if (refuses(option->SecurityRequired, userLevel_)) {
                outcome.Result = refusal();
            } else {
                outcome.Result = run(outcome, option.get());
            }
            return outcome;
        }
        return outcome;
    }

    ExecuteOutcome submenuEntry(const std::string& parentId, const std::string& entryText,
                                const std::optional<int32_t>& index) {
        ExecuteOutcome outcome;
        // The key names the entry; for an item of a List entry it is the
        // List entry's ID, and the item's name follows the "]".
        std::string key = entryText;
        std::string itemText;
        const std::size_t close = entryText.find(']');
        if (!entryText.empty() && entryText.front() == '[' && close != std::string::npos) {
            key = entryText.substr(1, close - 1);
            itemText = entryText.substr(close + 1);
        }
        for (const auto& option : menu_.Options) {
            MenuPage* page = pageOf(*option);
            if (textOf(option->ID) != parentId || page == nullptr || page->Entries.empty()) continue;
            outcome.Folder = parentId;
            // A parent the user may not open hides its entries whatever their
            // own levels say: neither run nor refused, as if not there.
            if (!submenuIsOpen(menu_, *option, userLevel_)) continue;
            const OptionRecord* entry = findEntry(*page, key, index);
            if (entry != nullptr) {
                if (!entry->Active) continue;
                if (refuses(entry->SecurityRequired, userLevel_)) {
                    outcome.Result = refusal();
                    continue;
                }
                OptionRecord copy = *entry;
                setText(copy.Submenu, parentId);
                setText(copy.ID, entryText);
                if (!itemText.empty()) setText(copy.LastText, itemText);
                outcome.Result = run(outcome, &copy);
            } else {
                // An entry the program does not know (one the plug-in made up
                // for the page) still reaches the plug-in, by its text.
                OptionRecord record = makeOptionRecord();
                setText(record.Submenu, parentId);
                setText(record.ID, entryText);
                setText(record.LastText, entryText);
                outcome.Result = run(outcome, &record);
            }
        }
        return outcome;
    }

private:
    ExecuteResult* run(ExecuteOutcome& outcome, OptionRecord* record) {
        if (menu_.Execute == nullptr) return nullptr;
        outcome.CarriedOut = true;
        return menu_.execute(record, posted_.data());
    }

    static const OptionRecord* findEntry(const MenuPage& page, const std::string& key,
                                         const std::optional<int32_t>& index) {
        for (const auto& entry : page.Entries) {
            if (textOf(entry->ID) == key && sameIndex(*entry, index)) return entry.get();
        }
        return nullptr;
    }

    ExecuteResult* refusal() {
        menu_.Refusal = ExecuteResult{};
        menu_.Refusal.Message = kRefusalText;
        return &menu_.Refusal;
    }

    MenuPlugin& menu_;
    std::vector<PostedField> posted_;
    int32_t userLevel_;
};

}  // namespace

ExecuteOutcome executeOption(MenuPlugin& menu, const std::string& optionPath, const FormFields& fields,
                             int32_t userLevel) {
    if (optionPath.empty()) return {};
    const OptionAddress address = parseAddress(optionPath);
    OptionRunner runner(menu, fields, userLevel);
    const std::size_t slash = address.Path.find('/');
    if (slash == std::string::npos) return runner.topLevel(address);
    return runner.submenuEntry(address.Path.substr(0, slash), address.Path.substr(slash + 1), address.Index);
}

}  // namespace corvane
