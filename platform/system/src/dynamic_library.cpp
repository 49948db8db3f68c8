/*
 * Wraps the dynamic loader for plug-ins: findPluginFiles lists bare file names, to which the
 * caller adds the folder before loadLibrary.
 */
#include "platform/dynamic_library.h"

#include <dirent.h>
#include <dlfcn.h>

#include <cstring>

namespace platform {

LibraryHandle loadLibrary(const std::string& path) {
    // RTLD_LOCAL keeps each plug-in's symbols to itself: every plug-in
    // exports the same names (Initialize, Execute ...).
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* findExport(LibraryHandle library, const char* name) {
    // dlsym may take a null handle as a search of the whole program, so it is answered here.
    if (library == nullptr || name == nullptr) return nullptr;
    return dlsym(library, name);
}

void unloadLibrary(LibraryHandle library) {
    if (library != nullptr) dlclose(library);
}

std::string lastLibraryError() {
    // dlerror also clears the error, so a second call in a row gives an empty text.
    const char* error = dlerror();
    return error != nullptr ? error : "";
}

std::vector<std::string> findPluginFiles(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = readdir(dir)) {
        const std::size_t length = std::strlen(entry->d_name);
        // "a.so" matches; ".so" alone and "a.so.1" do not.
        if (length > 3 && std::strcmp(entry->d_name + length - 3, ".so") == 0) {
            names.emplace_back(entry->d_name);
        }
    }
    closedir(dir);
    return names;
}

}  // namespace platform
