#pragma once
// A form field a phone posted with its request, as handed to a plug-in's Execute.

#include <string>
#include <vector>

namespace corvane {

struct FormField {
    std::string Name;
    std::string Value;
};
using FormFields = std::vector<FormField>;

}  // namespace corvane
