#pragma once
// The certificate and key of the HTTPS listener: two PEM files beside
// Preferences.xml. The first start with an HTTPS port makes them (a
// self-signed certificate for the PC's host name and "localhost" with an
// ECDSA P-256 key); later starts use them as they are, so that the
// fingerprint an owner once compared with a phone's browser stays the same.
// An owner may put a certificate and key of their own in their place (RSA or
// EC, PEM, the certificate optionally followed by its chain).
//
// A pair that cannot be used is reported and left alone: replacing it would
// throw away a certificate phones may have learnt to trust, or a key its
// owner keeps elsewhere. The report says what to do about it.

#include <ctime>
#include <string>
#include <string_view>

namespace corvane {

inline constexpr const char* kHttpsCertificateFileName = "Corvane-https.crt";
inline constexpr const char* kHttpsKeyFileName = "Corvane-https.key";

// How long a certificate Corvane makes is valid: the longest that Apple's
// phones and computers accept for a TLS server certificate (they refuse
// longer ones outright, with no way to accept them anyway).
inline constexpr int kHttpsCertificateDays = 825;
// A self-signed certificate that ends within this many days is renewed at
// start: the same key and names, new dates. One that someone else signed is
// its owner's to renew.
inline constexpr int kHttpsRenewalDays = 30;

struct HttpsCertificate {
    std::string CertificateFile;  // full paths
    std::string KeyFile;
    // The certificate's SHA-256 fingerprint as browsers show it
    // ("AB:12:..."), empty when Problem is set.
    std::string Fingerprint;
    enum class Change {
        None,            // the files were there and are used as they are
        NewPair,         // a key and a certificate were made at this start
        NewCertificate,  // a certificate was made for the key that was there (it was missing, or renewed)
    };
    Change Made = Change::None;
    // Why the listener cannot use the files, in words the owner can act on;
    // nothing was written or replaced then.
    std::string Problem;
    // Something the owner should hear of although the pair is usable (an
    // ending certificate that could not be renewed).
    std::string Warning;

    bool usable() const { return Problem.empty(); }
};

// Makes, loads or renews the pair in programFolder. hostName names the
// certificate (with "localhost"); now is the time the dates count from.
// New files are written whole or not at all and never over anything; the
// key file is readable by its owner only.
HttpsCertificate prepareHttpsCertificate(const std::string& programFolder, const std::string& hostName,
                                         std::time_t now);

// The fingerprint of the certificate in the PEM file at path, as the
// listener would show it; empty when there is no readable certificate
// there. Makes nothing: the listener's start is what makes the pair.
std::string certificateFileFingerprint(const std::string& path);

// The digest bytes as colon-separated pairs of upper-case hex digits.
std::string fingerprintText(std::string_view digest);

}  // namespace corvane
