// The installer's signature: a key's text, the check against a key, the
// vendor's built-in key, and the signing tool a publisher uses.
#include "update/update_signature.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/update_signer.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using test::UpdateSigner;

// Two digits make one byte, the first pair being byte 0: "aa" gives 0xaa, and in "00ff…" byte 1 is
// 0xff. Both cases of the letters give the same key.
TEST(UpdateKeyText, SixtyFourHexDigitsInEitherCase) {
    const std::string lower(64, 'a');
    ASSERT_TRUE(parseUpdateKey(lower));
    EXPECT_EQ((*parseUpdateKey(lower))[0], 0xaa);
    EXPECT_EQ(parseUpdateKey(std::string(64, 'A')), parseUpdateKey(lower));
    const auto mixed = parseUpdateKey("00ff" + std::string(60, '0'));
    ASSERT_TRUE(mixed);
    EXPECT_EQ((*mixed)[1], 0xff);
    // Besides wrong lengths, two texts have the right length of 64 but hold a character that is no
    // hex digit, so counting alone would not refuse them.
    for (const std::string& bad : {std::string(63, 'a'), std::string(65, 'a'), std::string(62, 'a') + "g0",
                                  std::string(62, 'a') + " 0", std::string()}) {
        EXPECT_FALSE(parseUpdateKey(bad)) << bad;
    }
}

// Each refusal changes one thing against the pair that verifies first: the bytes, the key, the
// signer or the signature's length.
TEST(UpdateSignature, OnlyTheUntouchedBytesUnderTheSigningKeyVerify) {
    const UpdateSigner signer;
    const UpdateSigner stranger;
    const std::string installer = "#!/bin/sh\necho installed\n";
    const std::string signature = signer.sign(installer);
    EXPECT_TRUE(updateSignatureVerifies(installer, signature, signer.publicKey()));
    EXPECT_TRUE(updateSignatureVerifies("", signer.sign(""), signer.publicKey()));

    std::string tampered = installer;
    // Flips the lowest bit of the "h" in "echo", making it an "i" with the length unchanged.
    tampered[12] ^= 0x01;
    EXPECT_FALSE(updateSignatureVerifies(tampered, signature, signer.publicKey()));
    EXPECT_FALSE(updateSignatureVerifies(installer + " ", signature, signer.publicKey()));
    EXPECT_FALSE(updateSignatureVerifies(installer, signature, stranger.publicKey()));
    EXPECT_FALSE(updateSignatureVerifies(installer, stranger.sign(installer), signer.publicKey()));
    std::string flipped = signature;
    // Byte 40 lies in the second half of the 64-byte signature.
    flipped[40] ^= 0x80;
    EXPECT_FALSE(updateSignatureVerifies(installer, flipped, signer.publicKey()));
    // One byte short and one byte long: a signature has to be exactly 64 bytes, and extra bytes
    // are not ignored.
    EXPECT_FALSE(updateSignatureVerifies(installer, signature.substr(0, 63), signer.publicKey()));
    EXPECT_FALSE(updateSignatureVerifies(installer, signature + "x", signer.publicKey()));
    EXPECT_FALSE(updateSignatureVerifies(installer, "", signer.publicKey()));
}

TEST(UpdateSignature, TheVendorKeyIsTheOneTheBuildNames) {
    // The build's text goes through the same parser as any other key, so the built-in bytes and
    // the configured text cannot drift apart unnoticed.
    EXPECT_EQ(vendorUpdateKey(), parseUpdateKey(CORVANE_UPDATE_PUBLIC_KEY_TEXT));
    EXPECT_NE(vendorUpdateKey(), UpdateKey{});
}

// Runs the real signing tool as a separate process, with its keys and files in a folder made for
// each test and removed afterwards.
class SignUpdateTool : public ::testing::Test {
protected:
    SignUpdateTool() {
        std::string pattern = (fs::temp_directory_path() / "corvane-sign-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
    }
    ~SignUpdateTool() override { fs::remove_all(folder_); }

    // The tool's exit code, and what it printed on stdout.
    std::pair<int, std::string> run(const std::string& arguments) {
        // The shell splits the arguments, so callers put quotes around their paths. Error output
        // is thrown away, which leaves only stdout to compare.
        const std::string command = std::string("'") + SIGN_UPDATE_TOOL + "' " + arguments + " 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        std::string output;
        char buffer[256];
        while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
        const int status = pipe != nullptr ? pclose(pipe) : -1;
        // A tool that could not be started or was ended by a signal gives -1, which no exit code
        // can be, as those run from 0 to 255.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
    }
    // Binary mode and stream iterators bring back every byte, zero bytes and line ends included.
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::string folder_;
};

TEST_F(SignUpdateTool, ItsKeyPairSignsAFileThatVerifiesAgainstThePrintedPublicKey) {
    const std::string key = folder_ + "/vendor.pem";
    const auto [made, printed] = run("--new-key '" + key + "'");
    ASSERT_EQ(made, 0);
    // Exactly 0600: a private key that its group or others could read would fail here.
    EXPECT_EQ(fs::status(key).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(printed.rfind("public key: ", 0), 0u) << printed;
    // "public key: " is 12 characters long, and the key's 64 hex digits follow directly.
    const auto publicKey = parseUpdateKey(printed.substr(12, 64));
    ASSERT_TRUE(publicKey) << printed;

    const std::string installer = folder_ + "/CorvaneSetup.exe";
    // The length of 13 keeps the zero byte: four bytes of "MZ", 0 and 1, then the nine letters of
    // "installer".
    std::ofstream(installer, std::ios::binary) << std::string("MZ\0\x01installer", 13);
    const auto [signedIt, said] = run("'" + key + "' '" + installer + "'");
    ASSERT_EQ(signedIt, 0);
    // Signing prints the public key belonging to the private key file, which must be the one
    // printed when the pair was made.
    EXPECT_NE(said.find(printed.substr(12, 64)), std::string::npos) << said;
    const std::string signature = read(installer + ".sig");
    EXPECT_EQ(signature.size(), kUpdateSignatureBytes);
    // The file is read back from disk, so the check covers the bytes the tool saw and the
    // signature it wrote beside them.
    EXPECT_TRUE(updateSignatureVerifies(read(installer), signature, *publicKey));
}

TEST_F(SignUpdateTool, NeverReplacesAKeyAndRefusesWhatIsNoEd25519Key) {
    const std::string key = folder_ + "/vendor.pem";
    ASSERT_EQ(run("--new-key '" + key + "'").first, 0);
    // The exit code alone would not show whether the old key survived, so its bytes are compared
    // before and after.
    const std::string before = read(key);
    EXPECT_NE(run("--new-key '" + key + "'").first, 0);
    EXPECT_EQ(read(key), before);

    const std::string notAKey = folder_ + "/note.txt";
    std::ofstream(notAKey) << "not a key\n";
    EXPECT_NE(run("'" + notAKey + "' '" + notAKey + "'").first, 0);
    // A refused key must not leave a signature file behind.
    EXPECT_FALSE(fs::exists(notAKey + ".sig"));
    // Here the key is good and only the file to sign is absent.
    EXPECT_NE(run("'" + key + "' '" + folder_ + "/missing'").first, 0);
    // A call without arguments has its own exit code.
    EXPECT_EQ(run("").first, 2);
}

}  // namespace
}  // namespace corvane
