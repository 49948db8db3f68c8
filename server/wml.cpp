#include "server/wml.h"

namespace corvane {

std::string wmlPrologue() {
    return "<?xml version=\"1.0\"?>"
           "<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" \"http://www.wapforum.org/DTD/wml_1.1.xml\">"
           "<wml>\n"
           "<head>\n"
           "<meta forua=\"true\" http-equiv=\"Cache-Control\" content=\"must-revalidate\"/>\n"
           "</head>\n";
}

std::string escapeWml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '$': escaped += "$$"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

}  // namespace corvane
