// The HTTPS certificate and key beside Preferences.xml: made at the first
// start, used as they are at later ones, renewed near their end when they
// are self-signed, and reported without being touched when they cannot serve.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "interrupted_write.h"
#include "settings/https_certificate.h"
#include "temp_folder.h"
#include "tests/support/tool_output.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

constexpr const char* kHost = "corvane.test";
constexpr std::time_t kDay = 24 * 60 * 60;

using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

// Gives a null pointer when the file holds no readable certificate, so callers assert on the
// result. The memory BIO reads the string in place without copying it, which is why pem must live
// until the BIO is freed. Of a file with several certificates only the first is read.
Certificate readCertificate(const std::string& path) {
    const std::string pem = testing::readBytes(path);
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    Certificate certificate(PEM_read_bio_X509(bio, nullptr, nullptr, nullptr), X509_free);
    BIO_free(bio);
    return certificate;
}

// Lists the DNS entries of the subject alternative name in the order they have in the certificate.
// Without that extension OpenSSL returns null, the loop does not run and the list is empty.
std::vector<std::string> dnsNamesOf(const X509* certificate) {
    std::vector<std::string> names;
    auto* all = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
    for (int i = 0; all != nullptr && i < sk_GENERAL_NAME_num(all); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(all, i);
        if (name->type != GEN_DNS) continue;
        // An ASN.1 string carries its length and need not end in a zero byte, so the length is
        // passed along.
        names.emplace_back(reinterpret_cast<const char*>(ASN1_STRING_get0_data(name->d.dNSName)),
                           static_cast<std::size_t>(ASN1_STRING_length(name->d.dNSName)));
    }
    GENERAL_NAMES_free(all);
    return names;
}

std::string commonNameOf(const X509* certificate) {
    // Zeroed beforehand, so a certificate without a common name gives an empty string.
    char text[256] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, text, sizeof text);
    return text;
}

// Equal issuer and subject names alone prove nothing, as anyone can write them. The signature must
// also verify with the certificate's own key, and only 1 means that it does: 0 is a wrong
// signature and a negative value an error.
bool isSelfSigned(X509* certificate) {
    return X509_NAME_cmp(X509_get_issuer_name(certificate), X509_get_subject_name(certificate)) == 0 &&
           X509_verify(certificate, X509_get0_pubkey(certificate)) == 1;
}

// Whole days only: a remainder of seconds is dropped. If the times cannot be compared, the result
// stays 0.
int validDays(const X509* certificate) {
    int days = 0;
    int seconds = 0;
    ASN1_TIME_diff(&days, &seconds, X509_get0_notBefore(certificate), X509_get0_notAfter(certificate));
    return days;
}

// The mask keeps the permission bits and drops the file type. A file that cannot be looked up
// gives 0, which matches none of the modes expected below.
unsigned modeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

using corvane::test::opensslFingerprint;
using corvane::test::outputOf;

// Each call of prepare() stands for one start of the program in the test's folder. Later calls
// find what earlier ones left there, so the order of calls within a test is its scenario.
class HttpsCertificateTest : public ::testing::Test {
protected:
    // The time is an argument, so a test can move a start months ahead without waiting or touching
    // the system clock.
    HttpsCertificate prepare(std::time_t when = std::time(nullptr)) {
        return prepareHttpsCertificate(folder_.path().string(), kHost, when);
    }
    std::string certificateFile() const { return folder_.file(kHttpsCertificateFileName); }
    std::string keyFile() const { return folder_.file(kHttpsKeyFileName); }

    TempFolder folder_;
};

TEST_F(HttpsCertificateTest, TheFirstStartMakesASelfSignedPairForTheHostAndLocalhost) {
    // With no umask the modes seen below are the ones the code asks for. Under a common umask of
    // 022 a certificate created as 0666 would also come out as 0644 and hide the difference. The
    // old mask is put back before the first ASSERT, which could otherwise leave the test with the
    // mask still cleared.
    const mode_t old = ::umask(0);
    const HttpsCertificate made = prepare();
    ::umask(old);
    ASSERT_TRUE(made.usable()) << made.Problem;
    EXPECT_EQ(made.Made, HttpsCertificate::Change::NewPair);
    EXPECT_EQ(made.CertificateFile, certificateFile());
    EXPECT_EQ(made.KeyFile, keyFile());
    EXPECT_EQ(folder_.listing(), (std::vector<std::string>{"Corvane-https.crt", "Corvane-https.key"}));
    EXPECT_EQ(modeOf(keyFile()), 0600u) << "the key is the owner's secret";
    EXPECT_EQ(modeOf(certificateFile()), 0644u);
    // Thirty-one pairs with a colon and one without make 32 bytes, the length of a SHA-256 digest.
    EXPECT_TRUE(std::regex_match(made.Fingerprint, std::regex("([0-9A-F]{2}:){31}[0-9A-F]{2}"))) << made.Fingerprint;
    EXPECT_EQ(made.Warning, "");

    const Certificate certificate = readCertificate(certificateFile());
    ASSERT_TRUE(certificate);
    EXPECT_EQ(dnsNamesOf(certificate.get()), (std::vector<std::string>{"corvane.test", "localhost"}));
    EXPECT_EQ(commonNameOf(certificate.get()), "corvane.test");
    EXPECT_TRUE(isSelfSigned(certificate.get()));
    EXPECT_EQ(X509_get_extension_flags(certificate.get()) & EXFLAG_CA, 0u) << "a server's, not an issuer's";
    EXPECT_NE(X509_get_extended_key_usage(certificate.get()) & XKU_SSL_SERVER, 0u);
    EXPECT_EQ(validDays(certificate.get()), kHttpsCertificateDays);
    // OpenSSL returns a negative number for a time that is past or just now, and 0 for an error.
    // Comparing with less than 0 thus lets a certificate made this very second pass, but not an
    // unreadable date.
    EXPECT_LT(X509_cmp_current_time(X509_get0_notBefore(certificate.get())), 0) << "valid from now on";
    // The key still belongs to the certificate, so it is not freed here.
    EVP_PKEY* key = X509_get0_pubkey(certificate.get());
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(EVP_PKEY_is_a(key, "EC"));
    char curve[64] = {};
    EVP_PKEY_get_utf8_string_param(key, "group", curve, sizeof curve, nullptr);
    // OpenSSL's name for the curve P-256.
    EXPECT_STREQ(curve, "prime256v1");
}

TEST_F(HttpsCertificateTest, LaterStartsUseThePairAsItIs) {
    const HttpsCertificate first = prepare();
    ASSERT_TRUE(first.usable()) << first.Problem;
    const std::string certificateBytes = testing::readBytes(certificateFile());
    const std::string keyBytes = testing::readBytes(keyFile());

    // This holds only while kHttpsCertificateDays exceeds kHttpsRenewalDays by more than 100.
    // Raising the renewal span past that would turn this start into a renewal.
    const HttpsCertificate second = prepare(std::time(nullptr) + 100 * kDay);
    ASSERT_TRUE(second.usable()) << second.Problem;
    EXPECT_EQ(second.Made, HttpsCertificate::Change::None);
    EXPECT_EQ(second.Fingerprint, first.Fingerprint);
    EXPECT_EQ(testing::readBytes(certificateFile()), certificateBytes);
    EXPECT_EQ(testing::readBytes(keyFile()), keyBytes);
}

TEST_F(HttpsCertificateTest, TheFingerprintIsTheOneTheOpensslToolPrints) {
    const HttpsCertificate made = prepare();
    ASSERT_TRUE(made.usable()) << made.Problem;
    EXPECT_EQ(made.Fingerprint, opensslFingerprint(certificateFile()));
}

TEST_F(HttpsCertificateTest, ASelfSignedCertificateNearItsEndIsRenewedForTheSameKeyAndNames) {
    const std::time_t now = std::time(nullptr);
    const HttpsCertificate first = prepare(now);
    ASSERT_TRUE(first.usable()) << first.Problem;
    const std::string keyBytes = testing::readBytes(keyFile());

    // For a certificate that starts at now, exactly kHttpsRenewalDays days are left at this
    // moment. The limit itself must already count as near the end.
    const std::time_t later = now + (kHttpsCertificateDays - kHttpsRenewalDays) * kDay;
    const HttpsCertificate renewed = prepare(later);
    ASSERT_TRUE(renewed.usable()) << renewed.Problem;
    EXPECT_EQ(renewed.Made, HttpsCertificate::Change::NewCertificate);
    EXPECT_NE(renewed.Fingerprint, first.Fingerprint);
    EXPECT_EQ(renewed.Fingerprint, opensslFingerprint(certificateFile()));
    // Only the certificate is replaced; the key file keeps its bytes.
    EXPECT_EQ(testing::readBytes(keyFile()), keyBytes);
    EXPECT_EQ(modeOf(certificateFile()), 0644u);
    // Also shows that replacing the certificate leaves no temporary file in the folder.
    EXPECT_EQ(folder_.listing(), (std::vector<std::string>{"Corvane-https.crt", "Corvane-https.key"}));

    const Certificate certificate = readCertificate(certificateFile());
    ASSERT_TRUE(certificate);
    EXPECT_EQ(dnsNamesOf(certificate.get()), (std::vector<std::string>{"corvane.test", "localhost"}));
    EXPECT_EQ(commonNameOf(certificate.get()), "corvane.test");
    EXPECT_TRUE(isSelfSigned(certificate.get()));
    // The new term must count from the start's own time, not from the old certificate or the
    // system clock, which would end it sooner. Two days are allowed for a beginning set a little
    // early. The variable is not const because X509_cmp_time takes a plain pointer.
    std::time_t renewedAfter = later + (kHttpsCertificateDays - 2) * kDay;
    EXPECT_GT(X509_cmp_time(X509_get0_notAfter(certificate.get()), &renewedAfter), 0);

    // Once renewed it is used as it is again.
    EXPECT_EQ(prepare(later + kDay).Fingerprint, renewed.Fingerprint);
}

// The key alone is enough to go on: a new certificate is made for it and the key file is not
// written again. The last start proves that the two match, since a pair that did not would be
// reported and not used.
TEST_F(HttpsCertificateTest, AKeyWithoutItsCertificateGetsANewCertificate) {
    ASSERT_TRUE(prepare().usable());
    const std::string keyBytes = testing::readBytes(keyFile());
    ASSERT_EQ(::unlink(certificateFile().c_str()), 0);

    const HttpsCertificate made = prepare();
    ASSERT_TRUE(made.usable()) << made.Problem;
    EXPECT_EQ(made.Made, HttpsCertificate::Change::NewCertificate);
    EXPECT_EQ(testing::readBytes(keyFile()), keyBytes);
    EXPECT_EQ(made.Fingerprint, opensslFingerprint(certificateFile()));
    EXPECT_EQ(prepare().Made, HttpsCertificate::Change::None) << "the new certificate belongs to the key";
}

// Pairs an owner brings, made with the openssl tool: used as they are, even
// one that ends soon, as its issuer is the one to renew it.
struct OwnPair {
    const char* name;
    std::vector<std::string> commands;  // run in the program folder
};

// GoogleTest finds this by the argument's type and prints the name in place of the raw bytes of
// the struct.
void PrintTo(const OwnPair& pair, std::ostream* out) { *out << pair.name; }

class OwnersPairs : public HttpsCertificateTest, public ::testing::WithParamInterface<OwnPair> {};

TEST_P(OwnersPairs, AreUsedAsTheyAre) {
    // The commands depend on each other's files and so run in order. No start comes before them:
    // the folder holds only what the owner put there.
    for (const std::string& command : GetParam().commands) outputOf("cd '" + folder_.path().string() + "' && " + command);
    const std::string certificateBytes = testing::readBytes(certificateFile());

    const HttpsCertificate used = prepare();
    ASSERT_TRUE(used.usable()) << used.Problem;
    EXPECT_EQ(used.Made, HttpsCertificate::Change::None);
    EXPECT_EQ(used.Fingerprint, opensslFingerprint(certificateFile()));
    EXPECT_EQ(testing::readBytes(certificateFile()), certificateBytes);
}

// The second pair ends in ten days, and its issuer's certificate is appended after the server's
// own. The file is then a chain with the server's certificate first, the order TLS expects, and
// the fingerprint must be that of the first one.
INSTANTIATE_TEST_SUITE_P(
    Tool, OwnersPairs,
    ::testing::Values(
        OwnPair{"RsaSelfSignedForTenYears",
                {"openssl req -x509 -newkey rsa:2048 -nodes -keyout Corvane-https.key -out Corvane-https.crt "
                 "-subj /CN=pc -days 3650"}},
        OwnPair{"SignedByAnotherIssuerEndingSoon",
                {"openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout ca.key -out ca.crt "
                 "-subj /CN=issuer -days 30",
                 "openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout Corvane-https.key "
                 "-out pc.csr -subj /CN=pc",
                 "openssl x509 -req -in pc.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 10 "
                 "-out Corvane-https.crt",
                 "cat ca.crt >> Corvane-https.crt"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A pair that cannot serve, and what the report names.
struct Damage {
    const char* name;
    // Gets the paths of a working pair and spoils it. It returns nothing, which is what allows an
    // ASSERT inside; a failed one leaves only this function, not the test that called it.
    std::function<void(const std::string& certificate, const std::string& key, const std::string& folder)> make;
    // The pieces that must all occur in the report, built from the paths because each test has
    // another folder. It is a plain function pointer, so a lambda used here cannot capture
    // anything.
    std::vector<std::string> (*said)(const std::string& certificate, const std::string& key);
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class DamagedPairs : public HttpsCertificateTest, public ::testing::WithParamInterface<Damage> {};

// A first start makes a good pair, the case damages it, and a second start has to refuse it. Files
// and bytes are recorded in between and compared at the end, so a start that tried to repair
// something would fail here.
TEST_P(DamagedPairs, AreReportedAndLeftAlone) {
    ASSERT_TRUE(prepare().usable());
    GetParam().make(certificateFile(), keyFile(), folder_.path().string());
    // Taken after the damage, as the damage itself may add or remove files.
    const std::vector<std::string> before = folder_.listing();
    const auto bytesOf = [](const std::string& path) {
        // A missing file or a folder has no bytes to read, so a fixed text stands for both. A case
        // without a key then compares equal only if the start did not make one.
        return fs::is_regular_file(path) ? testing::readBytes(path) : std::string("(none)");
    };
    const std::string certificateBytes = bytesOf(certificateFile());
    const std::string keyBytes = bytesOf(keyFile());

    const HttpsCertificate report = prepare();
    EXPECT_FALSE(report.usable());
    EXPECT_EQ(report.Fingerprint, "");
    EXPECT_EQ(report.Made, HttpsCertificate::Change::None);
    for (const std::string& part : GetParam().said(certificateFile(), keyFile())) {
        EXPECT_NE(report.Problem.find(part), std::string::npos) << "no \"" << part << "\" in: " << report.Problem;
    }
    // The report has to fit on one line.
    EXPECT_EQ(report.Problem.find('\n'), std::string::npos);
    EXPECT_EQ(folder_.listing(), before);
    EXPECT_EQ(bytesOf(certificateFile()), certificateBytes);
    EXPECT_EQ(bytesOf(keyFile()), keyBytes);
}

std::vector<std::string> unreadableCertificate(const std::string& certificate, const std::string& key) {
    return {"the certificate " + certificate + " cannot be read", "remove both " + certificate + " and " + key};
}
std::vector<std::string> unreadableKey(const std::string& certificate, const std::string& key) {
    return {"the key " + key + " cannot be read", "remove both " + certificate + " and " + key};
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedPairs,
    ::testing::Values(
        Damage{"CertificateOfGarbage",
               [](const std::string& certificate, const std::string&, const std::string&) {
                   testing::writeBytes(certificate, "this is no certificate\n");
               },
               unreadableCertificate},
        Damage{"CertificateCutOff",
               [](const std::string& certificate, const std::string&, const std::string&) {
                   const std::string pem = testing::readBytes(certificate);
                   // Half the file still has its opening PEM line but not the closing one, so it
                   // looks like a certificate and does not parse.
                   testing::writeBytes(certificate, pem.substr(0, pem.size() / 2));
               },
               unreadableCertificate},
        Damage{"KeyOfGarbage",
               [](const std::string&, const std::string& key, const std::string&) {
                   testing::writeBytes(key, std::string(200, '\x7f'));
               },
               unreadableKey},
        Damage{"KeyWithAPassPhrase",
               [](const std::string&, const std::string& key, const std::string&) {
                   // The tool writes to a second file because it reads the first, and the rename
                   // then puts the encrypted key in the old one's place.
                   outputOf("openssl pkey -in '" + key + "' -aes256 -passout pass:secret -out '" + key + ".new'");
                   fs::rename(key + ".new", key);
               },
               [](const std::string& certificate, const std::string& key) {
                   // Takes only the first piece of the common list and asks for a mention of the
                   // pass phrase in place of the advice to remove both files.
                   return std::vector<std::string>{unreadableKey(certificate, key)[0], "pass phrase"};
               }},
        Damage{"KeyOfAnotherPair",
               [](const std::string&, const std::string& key, const std::string& folder) {
                   // Each file is good by itself here, so only comparing the key with the
                   // certificate's public key can show the fault. The other folder goes away when
                   // this function ends, so the key is copied out before that.
                   TempFolder other;
                   ASSERT_TRUE(prepareHttpsCertificate(other.path().string(), "other", std::time(nullptr)).usable());
                   // Without overwrite_existing the copy would fail, as the first start has
                   // already written a key there.
                   fs::copy_file(other.file(kHttpsKeyFileName), key, fs::copy_options::overwrite_existing);
                   (void)folder;
               },
               [](const std::string& certificate, const std::string& key) {
                   return std::vector<std::string>{
                       "the key " + key + " does not belong to the certificate " + certificate,
                       "remove both " + certificate + " and " + key};
               }},
        Damage{"KeyMissing",
               [](const std::string&, const std::string& key, const std::string&) { fs::remove(key); },
               [](const std::string& certificate, const std::string& key) {
                   // Unlike a missing certificate, a missing key is not made anew: a new key would
                   // not fit the certificate that is there. The report offers both ways out,
                   // putting the key back or removing both files.
                   return std::vector<std::string>{"the key " + key + " is missing", "Put the key back",
                                                   "remove both " + certificate + " and " + key};
               }},
        Damage{"CertificateIsAFolder",
               [](const std::string& certificate, const std::string&, const std::string&) {
                   // The file has to go first, because a folder cannot be made under a name that
                   // is taken.
                   fs::remove(certificate);
                   fs::create_directory(certificate);
               },
               [](const std::string& certificate, const std::string&) {
                   return std::vector<std::string>{"cannot read " + certificate + ": it is a folder"};
               }}),
    [](const auto& info) { return std::string(info.param.name); });

// A host name is taken in lower case if its labels hold only letters, digits and inner hyphens and
// have at most 63 characters. Any other host leaves localhost alone, and the host localhost is not
// listed twice. The comma case matters because OpenSSL's text form of the extension separates
// names by commas, so the rest would read as a second name.
TEST(HttpsCertificateNames, AreTheHostNameWhereItIsADnsNameAndLocalhost) {
    struct Case {
        std::string host;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"Pc-1.Home", {"pc-1.home", "localhost"}},
        {"LOCALHOST", {"localhost"}},
        {"", {"localhost"}},
        {"under_score", {"localhost"}},
        {"-leading", {"localhost"}},
        {"trailing-.lan", {"localhost"}},
        {"comma,DNS:evil.test", {"localhost"}},
        {std::string(64, 'a'), {"localhost"}},
        {std::string(63, 'a') + ".lan", {std::string(63, 'a') + ".lan", "localhost"}},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case: in a shared one the second start would find the first pair
        // and use it as it is, with the wrong names.
        TempFolder folder;
        const HttpsCertificate made = prepareHttpsCertificate(folder.path().string(), c.host, std::time(nullptr));
        ASSERT_TRUE(made.usable()) << c.host << ": " << made.Problem;
        const Certificate certificate = readCertificate(made.CertificateFile);
        ASSERT_TRUE(certificate);
        EXPECT_EQ(dnsNamesOf(certificate.get()), c.names) << c.host;
        // A common name may have at most 64 characters. The last case has 63 + 4 = 67, so the full
        // name stands only among the DNS names and the common name falls back to localhost.
        EXPECT_EQ(commonNameOf(certificate.get()), c.names.front().size() <= 64 ? c.names.front() : "localhost")
            << c.host;
    }
}

TEST_F(HttpsCertificateTest, AStartStoppedWhileWritingTheKeyLeavesNothingBehind) {
    // A key is longer than 100 bytes.
    ASSERT_TRUE(testing::stoppedByTheFileSizeLimit([&] { prepare(); }, 100)) << "the start was not stopped midway";
    // A partial key left here would be reported as unreadable at every later start. An empty
    // folder lets the next start make a new pair, as the lines below check.
    EXPECT_EQ(folder_.listing(), std::vector<std::string>{}) << "a half-written key was left";

    const HttpsCertificate made = prepare();
    EXPECT_TRUE(made.usable()) << made.Problem;
    EXPECT_EQ(made.Made, HttpsCertificate::Change::NewPair);
}

TEST_F(HttpsCertificateTest, AFolderThatCannotTakeTheFilesSaysWhy) {
    const std::string missing = folder_.file("not-there");
    const HttpsCertificate report = prepareHttpsCertificate(missing, kHost, std::time(nullptr));
    EXPECT_FALSE(report.usable());
    EXPECT_EQ(report.Problem, "cannot write " + missing + "/Corvane-https.key: No such file or directory. Make the folder " +
                                  missing +
                                  " writable for this user, so that Corvane can make the files there, or put a "
                                  "certificate and key of your own as Corvane-https.crt and Corvane-https.key there "
                                  "yourself.");
    EXPECT_EQ(report.Fingerprint, "");
}

TEST(HttpsFingerprint, IsUpperCaseHexInColonSeparatedPairs) {
    // The length is given because a string made from the bare literal would stop before its zero
    // byte. The bytes AB and FF are negative where char is signed and must still come out as two
    // digits each.
    EXPECT_EQ(fingerprintText(std::string("\x01\xab\xff\x00", 4)), "01:AB:FF:00");
    EXPECT_EQ(fingerprintText(""), "");
}

}  // namespace
}  // namespace corvane
