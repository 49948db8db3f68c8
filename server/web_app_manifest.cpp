#include "server/web_app_manifest.h"

namespace corvane {

std::string webAppManifest() {
    std::string manifest =
        "{\n"
        "  \"name\": \"Corvane\",\n"
        "  \"short_name\": \"Corvane\",\n"
        "  \"description\": \"Drive this PC from the phone\",\n"
        "  \"id\": \"/\",\n"
        "  \"start_url\": \"/\",\n"
        "  \"scope\": \"/\",\n"
        "  \"display\": \"standalone\",\n"
        "  \"background_color\": \"#ffffff\",\n"
        "  \"theme_color\": \"#34495e\",\n"
        "  \"icons\": [";
    const char* separator = "\n";
    for (const HomeScreenIcon& icon : kHomeScreenIcons) {
        const std::string size = std::to_string(icon.Size);
        manifest += separator;
        manifest += "    {\"src\": \"";
        manifest += icon.Path;
        manifest += "\", \"sizes\": \"" + size + "x" + size + "\", \"type\": \"image/png\"}";
        separator = ",\n";
    }
    manifest += "\n  ]\n}\n";
    return manifest;
}

}  // namespace corvane
