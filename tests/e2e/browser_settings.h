#pragma once
// The settings of the tests that visit the real program with a browser: the
// user bob (password "hunter2", level 100), the HTTPS listener on a port of
// its own beside the phones', maxItems options to a page and the access log
// in the program's folder.

#include <string>

#include "server/sha1_hex.h"

namespace e2e {

inline std::string browserSettings(int maxItems) {
    return "<?xml version=\"1.0\">\r\n\r\n<Preferences>\r\n\t<Users>\r\n"
           "\t\t<User Name=\"bob\" Security=\"100\" AutoLogin=\"false\" Password=\"" +
           corvane::sha1Hex("hunter2") +
           "\"/>\r\n\t</Users>\r\n\t<Group ID=\"Vetch Corvane\">\r\n"
           "\t\t<Preference ID=\"Port\" Type=\"1\">@PORT@</Preference>\r\n"
           "\t\t<Preference ID=\"HTTPS port\" Type=\"1\">@HTTPS_PORT@</Preference>\r\n"
           "\t\t<Preference ID=\"Single user\" Type=\"3\">false</Preference>\r\n"
           "\t\t<Preference ID=\"Max items\" Type=\"1\">" +
           std::to_string(maxItems) +
           "</Preference>\r\n"
           "\t\t<Preference ID=\"Log enable\" Type=\"3\">true</Preference>\r\n"
           "\t\t<Preference ID=\"Log file\" Type=\"2\">@FOLDER@/access.log</Preference>\r\n"
           "\t</Group>\r\n</Preferences>";
}

}  // namespace e2e
