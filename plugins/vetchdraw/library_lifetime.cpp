// What the library takes when it is loaded and gives back when it is
// unloaded: the host folder's small icon, and the fonts and icons made
// while drawing.

#include <algorithm>
#include <string>

#include "platform/drawing.h"
#include "platform/program_folder.h"
#include "plugins/vetchdraw/fonts.h"
#include "plugins/vetchdraw/library_icons.h"
#include "plugins/vetchdraw/library_state.h"

namespace corvane::vetchdraw {
namespace {

// The folder part of the host executable's path: up to the last slash or
// backslash, whichever comes later; empty when there is neither.
std::string hostFolder() {
    const std::string path = platform::executablePath();
    const std::size_t slash = path.rfind('/');
    const std::size_t backslash = path.rfind('\\');
    std::size_t cut = 0;
    if (slash != std::string::npos) cut = slash;
    if (backslash != std::string::npos) cut = std::max(cut, backslash);
    return path.substr(0, cut);
}

class LibraryLifetime {
public:
    // Runs while the library is being loaded, where nothing may be thrown:
    // without the icon the folder buttons just show their face.
    LibraryLifetime() noexcept {
        try {
            libraryState().folderIcon = platform::smallFolderIcon(hostFolder().c_str());
        } catch (...) {
            libraryState().folderIcon = 0;
        }
    }

    ~LibraryLifetime() {
        releaseFonts();
        releaseLibraryIcons();
        if (libraryState().folderIcon != 0) platform::destroyIcon(libraryState().folderIcon);
        libraryState().folderIcon = 0;
    }

    LibraryLifetime(const LibraryLifetime&) = delete;
    LibraryLifetime& operator=(const LibraryLifetime&) = delete;
};

const LibraryLifetime lifetime;

}  // namespace
}  // namespace corvane::vetchdraw
