// Prints a Preferences.xml with one user, for a first start before the
// Options dialog is at hand:
//
//     first-user NAME PASSWORD [SECURITY [PORT]] > build/bin/Preferences.xml
//
// The password is stored as the program stores it: the digest of its
// lower-cased text. SECURITY defaults to 100 (every shipped option), PORT to 80.

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <string>

#include "server/sha1_hex.h"
#include "settings/user_record.h"

namespace {

bool usable(const std::string& text) {
    for (char c : text) {
        if (c == '"' || c == '<' || c == '>' || c == '&' || c == '\t' || c == '\n' || c == '\r') return false;
    }
    return !text.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::cerr << "usage: " << argv[0] << " NAME PASSWORD [SECURITY [PORT]] > Preferences.xml\n";
        return 2;
    }
    const std::string name = argv[1];
    std::string password = argv[2];
    const std::string security = argc > 3 ? argv[3] : "100";
    const std::string port = argc > 4 ? argv[4] : "80";
    if (!usable(name) || name == corvane::kSingleUserName) {
        std::cerr << "The user name must not be empty, SINGLE_USER, or hold \" < > & or line breaks.\n";
        return 2;
    }
    for (const std::string& number : {security, port}) {
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
            std::cerr << "SECURITY and PORT are whole numbers.\n";
            return 2;
        }
    }
    for (char& c : password) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    std::cout << "<?xml version=\"1.0\">\r\n\r\n<Preferences>\r\n"
              << "\t<Users>\r\n"
              << "\t\t<User Name=\"" << name << "\" Security=\"" << security << "\" AutoLogin=\"true\" Password=\""
              << corvane::sha1Hex(password) << "\"/>\r\n"
              << "\t\t<User Name=\"SINGLE_USER\" AutoLogin=\"true\" Password=\"\"/>\r\n"
              << "\t</Users>\r\n"
              << "\t<Group ID=\"Vetch Corvane\">\r\n"
              << "\t\t<Preference ID=\"Port\" Type=\"1\">" << port << "</Preference>\r\n"
              << "\t\t<Preference ID=\"Log enable\" Type=\"3\">true</Preference>\r\n"
              << "\t\t<Preference ID=\"Log file\" Type=\"2\">logfile.txt</Preference>\r\n"
              << "\t\t<Preference ID=\"Single user\" Type=\"3\">false</Preference>\r\n"
              << "\t</Group>\r\n"
              << "</Preferences>";
    return 0;
}
