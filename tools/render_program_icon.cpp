// Renders the program's icon, from the same drawing the program's window
// and notification icon use, at each size:
//   render-program-icon FOLDER NAME SIZE...
// into an icon theme's folders for the install, FOLDER/<SIZE>x<SIZE>/apps/NAME.png;
//   render-program-icon --flat FOLDER NAME SIZE...
// into one folder, FOLDER/NAME-<SIZE>.png: the icons the HTTPS pages offer
// a phone for its home screen, served from the Images folder.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/skin/program_icon_drawing.h"
#include "platform/drawing.h"

namespace {

// The bitmap takes premultiplied alpha; the drawing has straight alpha.
std::vector<std::uint32_t> premultiplied(std::vector<std::uint32_t> pixels) {
    for (std::uint32_t& pixel : pixels) {
        const std::uint32_t alpha = pixel >> 24;
        const auto scaled = [alpha](std::uint32_t channel) { return (channel * alpha + 127) / 255; };
        pixel = alpha << 24 | scaled((pixel >> 16) & 0xFF) << 16 | scaled((pixel >> 8) & 0xFF) << 8 | scaled(pixel & 0xFF);
    }
    return pixels;
}

// Where the icon of that size goes.
std::filesystem::path iconPath(const std::filesystem::path& folder, const std::string& name, int size, bool flat) {
    const std::string number = std::to_string(size);
    if (flat) return folder / (name + "-" + number + ".png");
    return folder / (number + "x" + number) / "apps" / (name + ".png");
}

bool render(const std::filesystem::path& file, int size) {
    const std::filesystem::path folder = file.parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::cerr << "render-program-icon: cannot make " << folder.string() << ": " << error.message() << "\n";
        return false;
    }
    const std::vector<std::uint32_t> pixels = premultiplied(corvane::programIconImage(size));
    const platform::Hbitmap bitmap = platform::createBitmapFromPixels(size, size, pixels.data());
    const std::string path = file.string();
    const bool saved = bitmap != 0 && platform::savePng(bitmap, path.c_str());
    if (bitmap != 0) platform::deleteObject(bitmap);
    if (!saved) std::cerr << "render-program-icon: cannot write " << path << "\n";
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    const bool flat = argc > 1 && std::string(argv[1]) == "--flat";
    const int first = flat ? 2 : 1;
    if (argc < first + 3) {
        std::cerr << "usage: render-program-icon [--flat] FOLDER NAME SIZE...\n";
        return 2;
    }
    const std::filesystem::path folder = argv[first];
    const std::string name = argv[first + 1];
    bool allWritten = true;
    for (int i = first + 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0 || size > 1024) {
            std::cerr << "render-program-icon: " << argv[i] << " is no icon size\n";
            return 2;
        }
        allWritten = render(iconPath(folder, name, size, flat), size) && allWritten;
    }
    return allWritten ? 0 : 1;
}
