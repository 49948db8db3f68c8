/*
 * Runs the image server against a real folder that is built for each test and removed afterwards.
 * A request is made from a path, an accept value and a colour flag, and the complete answer is
 * compared with a header plus the bytes of the expected file. Because each sample file has
 * different contents, the answer also shows which file was read. The later tests put links, a
 * pipe, folders and files outside the image folder in place and expect the same empty not-found
 * answer for each of them.
 */
#include "server/image_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "server/http_answer.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class ImageServer : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time in separate
        // folders.
        folder_ = fs::temp_directory_path() /
                  ("corvane-images-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left behind.
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "Images");
        write("Images/Logo.png", "PNG bytes");
        write("Images/Logo.wbmp", "WBMP bytes");
        write("Images/Logo.bmp", "BMP bytes");
    }
    void TearDown() override { fs::remove_all(folder_); }

    void write(const std::string& name, const std::string& bytes) {
        // The stream is a temporary, so it is closed and its bytes are written out by the end of
        // the statement, before a request can read the file. The folder must already exist.
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
    }

    std::string answerFor(const std::string& path, const std::string& accept = "", const std::string& isColor = "") {
        ParsedRequest request;
        request.Path = path;
        // An empty argument leaves the list itself empty, which is not the same as a list with an
        // empty entry: the colour flag counts only when the list has an entry.
        if (!accept.empty()) request.Accept.push_back({accept, ""});
        request.Device.IsColor = isColor;
        return imageAnswer(request, folder_.string());
    }

    static std::string served(int32_t code, const std::string& bytes) {
        // The header comes from the production function, so these tests prove the choice of file,
        // type and length and not the header's wording.
        return answerHeader(code, bytes.size(), "") + bytes;
    }

    fs::path folder_;
};

const std::string kNotFound = answerHeader(ContentType::Wml | ContentType::NotFound, 0, "");

struct KindCase {
    std::string Accept;
    std::string IsColor;
    int32_t Code;
    std::string Bytes;
};

TEST_F(ImageServer, PicksTheKindForTheNeutralExtension) {
    // An accepted image type decides first. If the list names none, the colour flag "1" selects
    // PNG, and another value such as "yes" falls back to WBMP.
    const KindCase cases[] = {
        {"image/png", "", ContentType::Png, "PNG bytes"},
        {"image/vnd.wap.wbmp", "", ContentType::Wbmp, "WBMP bytes"},
        {"", "", ContentType::Wbmp, "WBMP bytes"},       // nothing accepted: WBMP
        {"", "1", ContentType::Wbmp, "WBMP bytes"},      // colour counts only with an accept list
        {"text/vnd.wap.wml", "1", ContentType::Png, "PNG bytes"},
        {"text/vnd.wap.wml", "yes", ContentType::Wbmp, "WBMP bytes"},
        {"image/bmp", "", ContentType::Bmp, "BMP bytes"},
        {"IMAGE/PNG", "", ContentType::Wbmp, "WBMP bytes"},  // accept values compare exactly
    };
    for (const KindCase& c : cases) {
        EXPECT_EQ(answerFor("/Images/Logo.img", c.Accept, c.IsColor), served(c.Code, c.Bytes))
            << c.Accept << " / " << c.IsColor;
    }
}

TEST_F(ImageServer, ServesNamedKindsAndOnlyTheLastSegment) {
    EXPECT_EQ(answerFor("/Images/Logo.png"), served(ContentType::Png, "PNG bytes"));
    // The folders in between are ignored: this reads Images/Logo.bmp. The next case shows that a
    // backslash separates segments too.
    EXPECT_EQ(answerFor("/Images/deeper/folder/Logo.bmp"), served(ContentType::Bmp, "BMP bytes"));
    EXPECT_EQ(answerFor("\\Images\\Logo.wbmp"), served(ContentType::Wbmp, "WBMP bytes"));
}

TEST_F(ImageServer, AnUpperCaseExtensionIsServedUnderItsExactName) {
    write("Images/Photo.PNG", "upper");
    EXPECT_EQ(answerFor("/Images/Photo.PNG"), served(ContentType::Png, "upper"));
    EXPECT_EQ(answerFor("/Images/Photo.png"), kNotFound);  // no such file: names are case-sensitive here
    // ".IMG" is the neutral extension as well, but only the lower-case spelling is cut out of the name
    write("Images/Logo.IMG.wbmp", "kept");
    // The upper-case extension stays in the name and the chosen one is added, so the file looked
    // up is Logo.IMG.wbmp and not Logo.wbmp.
    EXPECT_EQ(answerFor("/Images/Logo.IMG"), served(ContentType::Wbmp, "kept"));
}

TEST_F(ImageServer, SendsAtMost8192Bytes) {
    const std::string big(10000, 'x');
    write("Images/Big.png", big);
    // The length in the header is that of the shortened content, 8192 and not 10000, so a client
    // does not wait for bytes that never come.
    EXPECT_EQ(answerFor("/Images/Big.png"), served(ContentType::Png, big.substr(0, 8192)));
    const std::string exact(8192, 'y');
    write("Images/Exact.png", exact);
    EXPECT_EQ(answerFor("/Images/Exact.png"), served(ContentType::Png, exact));
    write("Images/Empty.png", "");
    // An empty file is still a found file: status 200 with length 0.
    EXPECT_EQ(answerFor("/Images/Empty.png"), served(ContentType::Png, ""));
}

TEST_F(ImageServer, NothingOutsideTheImagesFolderCanBeReached) {
    write("Preferences.xml", "<secret/>");
    // The file really exists one level above the images, so a lookup that left the folder would
    // return its bytes. With only the last segment used, the lookup is for Images/secret.png,
    // which does not exist.
    write("secret.png", "outside");
    const std::string paths[] = {
        "/Images/../Preferences.xml",
        "/Images/..\\..\\Preferences.xml",
        "/Images/../secret.png",
        "/Images/%2E%2E/secret.png",
        "/../secret.png",
        "/Images/..",
    };
    for (const std::string& path : paths) EXPECT_EQ(answerFor(path), kNotFound) << path;
}

TEST_F(ImageServer, LinksInTheImagesFolderAreNotFollowed) {
    write("Preferences.xml", "<secret/>");
    // The links point to existing files, so a not-found answer can come only from the link itself
    // being refused.
    fs::create_symlink("../Preferences.xml", folder_ / "Images" / "Settings.png");
    fs::create_symlink(folder_ / "Preferences.xml", folder_ / "Images" / "Absolute.wbmp");
    // Not even to an image beside it: a link is never served.
    fs::create_symlink("Logo.png", folder_ / "Images" / "Alias.png");
    fs::create_directories(folder_ / "Other");
    write("Other/Logo.bmp", "other");
    fs::create_symlink("../Other/Logo.bmp", folder_ / "Images" / "Elsewhere.bmp");
    for (const std::string path : {"/Images/Settings.png", "/Images/Absolute.wbmp", "/Images/Alias.png",
                                   "/Images/Elsewhere.bmp"}) {
        EXPECT_EQ(answerFor(path), kNotFound) << path;
    }
    // A regular file in the same folder is still served, so the refusals above are not due to a
    // broken setup.
    EXPECT_EQ(answerFor("/Images/Logo.png"), served(ContentType::Png, "PNG bytes"));
}

TEST_F(ImageServer, APipeWithAnImageNameIsNotFoundAndDoesNotHang) {
    // Opening a pipe for reading normally blocks until someone writes to it. No one does here, so
    // a plain open would hang the test.
    ASSERT_EQ(::mkfifo((folder_ / "Images" / "Pipe.png").c_str(), 0600), 0);
    EXPECT_EQ(answerFor("/Images/Pipe.png"), kNotFound);
}

TEST_F(ImageServer, UnknownExtensionsMissingFilesAndFoldersAreNotFound) {
    fs::create_directories(folder_ / "Images" / "Folder.png");
    const std::string paths[] = {"/Images/Logo.gif", "/Images/Logo", "/Images/Missing.png", "/Images/Folder.png",
                                 "/Images/"};
    for (const std::string& path : paths) EXPECT_EQ(answerFor(path), kNotFound) << path;
    // With an empty accept list the neutral extension means WBMP. The PNG and BMP files are still
    // there, but the server does not fall back to them.
    fs::remove_all(folder_ / "Images" / "Logo.wbmp");
    EXPECT_EQ(answerFor("/Images/Logo.img"), kNotFound);
}

}  // namespace
}  // namespace corvane
