// The program installed as Linux software is: in a prefix nobody who runs it
// may write, with a fresh home and no XDG variables. It serves a phone and
// keeps what it must in the user's XDG folders; the build folder's layout
// keeps everything beside the program as it always did.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "corvane_process.h"
#include "server/sha1_hex.h"

namespace {

namespace fs = std::filesystem;
using e2e::Answer;
using e2e::CorvaneProcess;

// A log file named without a folder, so that the layout says where it lies,
// and an HTTPS port, so that a certificate is made.
std::string preferences() {
    return "<?xml version=\"1.0\">\r\n\r\n<Preferences>\r\n\t<Users>\r\n"
           "\t\t<User Name=\"Alice\" Security=\"100\" AutoLogin=\"true\" Password=\"" +
           corvane::sha1Hex("secret1") +
           "\"/>\r\n"
           "\t\t<User Name=\"SINGLE_USER\" AutoLogin=\"false\" Password=\"\"/>\r\n\t</Users>\r\n"
           "\t<Group ID=\"Vetch Corvane\">\r\n"
           "\t\t<Preference ID=\"Port\" Type=\"1\">@PORT@</Preference>\r\n"
           "\t\t<Preference ID=\"HTTPS port\" Type=\"1\">@HTTPS_PORT@</Preference>\r\n"
           "\t\t<Preference ID=\"Log enable\" Type=\"3\">true</Preference>\r\n"
           "\t\t<Preference ID=\"Log file\" Type=\"2\">access.log</Preference>\r\n"
           "\t\t<Preference ID=\"Single user\" Type=\"3\">false</Preference>\r\n\t</Group>\r\n"
           "</Preferences>";
}

// A phone its gateway names by a cookie.
Answer fromPhone(const CorvaneProcess& server, const std::string& target) {
    return server.request("GET " + target +
                          " HTTP/1.0\r\nHost: 127.0.0.1\r\nUser-Agent: TestPhone/1.0\r\nAccept: text/vnd.wap.wml\r\n"
                          "Cookie: ID10=installed-phone\r\n\r\n");
}

bool isMainMenu(const Answer& answer) { return answer.body.find("<card id=\"Main\"") != std::string::npos; }

std::set<std::string> filesBelow(const std::string& folder) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        files.insert(fs::relative(entry.path(), folder).string());
    }
    return files;
}

int modeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

TEST(InstalledLayout, AReadOnlyInstallationKeepsTheUsersFilesInTheXdgFoldersAndRemembersThePhone) {
    e2e::StartOptions options;
    options.installed = true;
    options.unprivileged = true;
    CorvaneProcess server(preferences(), options);
    ASSERT_TRUE(server.running()) << server.output();
    const std::string home = server.folder() + "/home";
    const std::string config = home + "/.config/corvane";
    const std::string state = home + "/.local/state/corvane";
    const std::set<std::string> installed = filesBelow(server.folder() + "/usr");
    EXPECT_TRUE(installed.contains("lib/corvane/Plugins/Connection.so")) << "the installation is as laid out";

    EXPECT_NE(server.output().find("Corvane: keeps its settings and certificate in " + config + " and its log in " +
                                   state + " (installed in " + server.folder() + "/usr)"),
              std::string::npos)
        << server.output();
    // The certificate is made as the secure listener starts, after the phones' port listens.
    ASSERT_TRUE(server.awaitOutput("serving browsers over HTTPS on port")) << server.output();
    EXPECT_NE(server.output().find("made the self-signed certificate " + config + "/Corvane-https.crt"),
              std::string::npos)
        << server.output();

    // Images come from share/corvane; the phone logs in and the log line lands in the state folder.
    EXPECT_EQ(fromPhone(server, "/Images/Logo.wbmp").statusLine, "HTTP/1.0 200 OK");
    const Answer login = fromPhone(server, "/Login/?Username=Alice&Password=secret1");
    ASSERT_EQ(login.statusLine, "HTTP/1.0 302 Redirect") << login.raw;
    EXPECT_NE(server.readFile("home/.local/state/corvane/access.log").find("Good password\r\n"), std::string::npos);
    EXPECT_EQ(modeOf(state), 0700);
    EXPECT_EQ(modeOf(home + "/.local/state"), 0700);

    ASSERT_EQ(server.stop(), 0) << server.output();
    EXPECT_NE(server.readFile("home/.config/corvane/Preferences.xml").find("<UID Type=\"2\""), std::string::npos)
        << server.readFile("home/.config/corvane/Preferences.xml");
    EXPECT_EQ(filesBelow(server.folder() + "/usr"), installed) << "nothing was written into the installation";
    for (const char* failure : {"cannot write", "could not write", "cannot make"}) {
        EXPECT_EQ(server.output().find(failure), std::string::npos) << server.output();
    }

    // A new start finds the phone it remembered, and the same certificate.
    ASSERT_TRUE(server.restart()) << server.output();
    EXPECT_TRUE(isMainMenu(fromPhone(server, "/"))) << server.output();
    EXPECT_EQ(server.output().find("made the self-signed certificate", server.output().rfind("keeps its settings")),
              std::string::npos)
        << server.output();
}

TEST(InstalledLayout, TheBuildFoldersCopyKeepsEverythingBesideTheProgram) {
    CorvaneProcess server(preferences());
    ASSERT_TRUE(server.running()) << server.output();
    EXPECT_NE(server.output().find("Corvane: keeps its settings, certificate and log in its program folder " +
                                   server.folder() + "\n"),
              std::string::npos)
        << server.output();
    ASSERT_EQ(fromPhone(server, "/Login/?Username=Alice&Password=secret1").statusLine, "HTTP/1.0 302 Redirect");
    EXPECT_NE(server.readFile("access.log").find("Good password\r\n"), std::string::npos);
    ASSERT_EQ(server.stop(), 0) << server.output();
    EXPECT_NE(server.readFile("Preferences.xml").find("<UID Type=\"2\""), std::string::npos);
    EXPECT_TRUE(fs::exists(server.folder() + "/Corvane-https.key"));
    // The XDG folders of its environment stay untouched.
    EXPECT_FALSE(fs::exists(server.folder() + "/config/corvane"));
}

}  // namespace
