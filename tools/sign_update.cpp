// Signs an installer for publishing as an update, and makes the key pair to
// sign with.
//
//     sign-update --new-key KEYFILE   makes an Ed25519 key pair: the private
//                                     key in KEYFILE (PEM, mode 0600, never
//                                     over an existing file); prints the
//                                     public key for CORVANE_UPDATE_PUBLIC_KEY
//     sign-update KEYFILE FILE        writes FILE.sig, the 64-byte detached
//                                     signature of FILE, and prints the
//                                     public key it verifies against
//
// The signature file goes on the update host beside the installer.
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Returns the exit status as well as printing, so that callers can write return fail(...). Status
// 1 means the work failed; main keeps 2 for a wrong command line.
int fail(const std::string& message) {
    std::cerr << "sign-update: " << message << "\n";
    return 1;
}

// Gives 64 lower-case hex digits for the 32 raw bytes, or an empty string when the key cannot
// supply them.
std::string publicHex(EVP_PKEY* key) {
    unsigned char raw[32];
    std::size_t length = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(key, raw, &length) != 1) return {};
    std::string hex;
    char digits[3];
    for (std::size_t i = 0; i < length; ++i) {
        // The width of 2 keeps leading zeros: byte 10 becomes "0a", not "a", so every byte takes
        // two digits.
        std::snprintf(digits, sizeof digits, "%02x", raw[i]);
        hex += digits;
    }
    return hex;
}

int newKey(const std::string& path) {
    // Must start as null: EVP_PKEY_keygen then allocates the key, which the Key below takes over
    // and frees.
    EVP_PKEY* made = nullptr;
    const std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), EVP_PKEY_CTX_free);
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &made) != 1) {
        return fail("could not make a key");
    }
    const Key key(made, EVP_PKEY_free);
    // O_EXCL makes the existence test and the creation one step, so no other process can slip a
    // file in between. The mode is given at creation, so the key is at no time readable by other
    // users.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return fail(path + ": cannot create it (an existing key is never replaced)");
    FILE* file = fdopen(fd, "w");
    // The null cipher writes the PEM without a passphrase.
    const bool written = file != nullptr && PEM_write_PrivateKey(file, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // Once fdopen succeeds, fclose closes the descriptor too; only when it fails is the descriptor
    // still ours to close.
    if (file == nullptr) ::close(fd);
    // fclose stands first so that it runs even after a failed write, and because buffered bytes
    // may fail only when flushed there. The partial file is removed, as O_EXCL would otherwise
    // refuse the next attempt.
    if ((file != nullptr && std::fclose(file) != 0) || !written) {
        ::unlink(path.c_str());
        return fail(path + ": could not write the key");
    }
    std::cout << "public key: " << publicHex(key.get()) << "\n";
    return 0;
}

int sign(const std::string& keyPath, const std::string& filePath) {
    FILE* keyFile = std::fopen(keyPath.c_str(), "r");
    if (keyFile == nullptr) return fail(keyPath + ": cannot read it");
    const Key key(PEM_read_PrivateKey(keyFile, nullptr, nullptr, nullptr), EVP_PKEY_free);
    std::fclose(keyFile);
    // The type check matters because the PEM reader accepts other kinds of key too, such as RSA.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return fail(keyPath + ": not an Ed25519 private key");

    std::ifstream in(filePath, std::ios::binary);
    if (!in) return fail(filePath + ": cannot read it");
    // Ed25519 signs in one call over the whole message, so the file is held in memory at once.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fail(filePath + ": could not read it whole");

    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char signature[64];
    std::size_t length = sizeof signature;
    // The digest argument is null because Ed25519 does its own hashing and OpenSSL refuses one.
    // length goes in as the buffer's capacity and comes back as the signature's size.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), signature, &length, bytes.data(), bytes.size()) != 1 || length != 64) {
        return fail("could not sign " + filePath);
    }
    const std::string signaturePath = filePath + ".sig";
    std::ofstream out(signaturePath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(signature), static_cast<std::streamsize>(length));
    // Closed before the test, so that an error in the final flush is also reported.
    out.close();
    if (!out) return fail(signaturePath + ": could not write it");
    std::cout << signaturePath << ": signed for public key " << publicHex(key.get()) << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 2 && arguments[0] == "--new-key") return newKey(arguments[1]);
    // A first argument starting with "--" is not taken for a key file, so a mistyped option ends
    // in the usage text instead of a signing attempt.
    if (arguments.size() == 2 && arguments[0].rfind("--", 0) != 0) return sign(arguments[0], arguments[1]);
    std::cerr << "usage: sign-update --new-key KEYFILE\n       sign-update KEYFILE FILE\n";
    return 2;
}
