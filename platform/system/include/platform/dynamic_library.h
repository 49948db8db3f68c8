#pragma once
// Loading plug-in libraries at run time: stands in for LoadLibrary,
// GetProcAddress, FreeLibrary and the file search of the Plugins folder.

#include <string>
#include <vector>

namespace platform {

// An opaque handle of a loaded library; 0 when nothing is loaded.
using LibraryHandle = void*;

// Loads the library at the given path; nullptr when it cannot be loaded.
LibraryHandle loadLibrary(const std::string& path);

// The address of an exported symbol, nullptr when the library has none of that name.
void* findExport(LibraryHandle library, const char* name);

// Typed form of findExport for function pointers.
template <typename Proc>
Proc findExportAs(LibraryHandle library, const char* name) {
    return reinterpret_cast<Proc>(findExport(library, name));
}

// Unloads a library loaded by loadLibrary; a null handle is ignored.
void unloadLibrary(LibraryHandle library);

// The last loader error, for diagnostics.
std::string lastLibraryError();

// The file names (not paths) in folder that match the plug-in pattern "*.so",
// in the order the file system returns them. A missing folder gives none.
std::vector<std::string> findPluginFiles(const std::string& folder);

}  // namespace platform
