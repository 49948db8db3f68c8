#include "app/skin/program_icon.h"

#include <cstdint>
#include <vector>

#include "app/skin/program_icon_drawing.h"

namespace corvane {

platform::Hicon programIcon() {
    static const platform::Hicon icon = [] {
        const std::vector<std::uint32_t> large = programIconImage(32);
        const platform::Hicon made = platform::createIconFromPixels(32, 32, large.data());
        const std::vector<std::uint32_t> small = programIconImage(16);
        if (made != 0) platform::addIconImage(made, 16, 16, small.data());
        return made;
    }();
    return icon;
}

}  // namespace corvane
