#pragma once
// What a phone's browser needs to keep Corvane as an icon on its home
// screen: the web app manifest every HTTPS page links to, and the icons it
// names, which lie in the Images folder beside the logo.

#include <array>
#include <string>
#include <string_view>

namespace corvane {

// Where the HTTPS listener serves the manifest, to visitors as to users: a
// browser fetches it without the session's cookie.
inline constexpr std::string_view kManifestPath = "/manifest.webmanifest";
inline constexpr std::string_view kManifestType = "application/manifest+json";

// One icon of the manifest: the path it is served at, and its width and height.
struct HomeScreenIcon {
    std::string_view Path;
    int Size;
};

// The sizes phones ask for: 192 pixels on the home screen, 512 for a splash
// screen. The build renders them into Images (see render-program-icon).
inline constexpr std::array<HomeScreenIcon, 2> kHomeScreenIcons{{
    {"/Images/Icon-192.png", 192},
    {"/Images/Icon-512.png", 512},
}};

// The manifest's JSON: the name, the start page (the main menu, or the login
// page until the browser has logged in), a window of its own, the icons.
std::string webAppManifest();

}  // namespace corvane
