// Renders the program's icon into an icon theme's folders for the install:
//   render-program-icon FOLDER NAME SIZE...
// writes FOLDER/<SIZE>x<SIZE>/apps/NAME.png for each size, from the same
// drawing the program's window and notification icon use.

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

bool render(const std::filesystem::path& theme, const std::string& name, int size) {
    const std::filesystem::path folder = theme / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::cerr << "render-program-icon: cannot make " << folder.string() << ": " << error.message() << "\n";
        return false;
    }
    const std::vector<std::uint32_t> pixels = premultiplied(corvane::programIconImage(size));
    const platform::Hbitmap bitmap = platform::createBitmapFromPixels(size, size, pixels.data());
    const std::string path = (folder / (name + ".png")).string();
    const bool saved = bitmap != 0 && platform::savePng(bitmap, path.c_str());
    if (bitmap != 0) platform::deleteObject(bitmap);
    if (!saved) std::cerr << "render-program-icon: cannot write " << path << "\n";
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: render-program-icon FOLDER NAME SIZE...\n";
        return 2;
    }
    bool allWritten = true;
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0 || size > 1024) {
            std::cerr << "render-program-icon: " << argv[i] << " is no icon size\n";
            return 2;
        }
        allWritten = render(argv[1], argv[2], size) && allWritten;
    }
    return allWritten ? 0 : 1;
}
