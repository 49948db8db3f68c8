#pragma once
// What the Playdeck end-to-end tests share: a program whose user may use the
// Playdeck menu, and a phone logged in to it.

#include <string>

#include "corvane_process.h"
#include "server/sha1_hex.h"

namespace e2e {

inline std::string playdeckPreferences() {
    return std::string("<?xml version=\"1.0\">\r\n\r\n<Preferences>\r\n\t<Users>\r\n") +
           "\t\t<User Name=\"Alice\" Security=\"100\" AutoLogin=\"true\" Password=\"" + corvane::sha1Hex("secret1") +
           "\"/>\r\n\t\t<User Name=\"SINGLE_USER\" AutoLogin=\"true\" Password=\"" + corvane::sha1Hex("solo") +
           "\"/>\r\n\t</Users>\r\n\t<Group ID=\"Vetch Corvane\">\r\n"
           "\t\t<Preference ID=\"Port\" Type=\"1\">@PORT@</Preference>\r\n"
           "\t\t<Preference ID=\"Single user\" Type=\"3\">false</Preference>\r\n"
           "\t</Group>\r\n</Preferences>";
}

inline std::string sessionOf(const std::string& deck) {
    const std::string marker = "name=\"Session\" value=\"";
    const std::size_t at = deck.find(marker);
    return at == std::string::npos ? "" : deck.substr(at + marker.size(), 40);
}

// A phone of the user of playdeckPreferences.
struct PlaydeckPhone {
    explicit PlaydeckPhone(const CorvaneProcess& to) : server(to) {}

    Answer get(const std::string& target, const PhoneLine& line = {}) const {
        return server.request("GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\nUser-Agent: TestPhone/1.0\r\n"
                              "Accept: text/vnd.wap.wml\r\n\r\n",
                              line);
    }
    // Logs in; the session id every later request carries, empty when that failed.
    std::string logIn() const {
        const std::string session = sessionOf(get("/").body);
        if (session.size() != 40) return {};
        const Answer login = get("/Login/?Session=" + session + "&Username=alice&Password=secret1");
        return login.statusLine == "HTTP/1.0 302 Redirect" ? session : std::string();
    }

    const CorvaneProcess& server;
};

}  // namespace e2e
