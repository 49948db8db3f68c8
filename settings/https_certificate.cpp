#include "settings/https_certificate.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "settings/ascii_case.h"
#include "settings/safe_file.h"

namespace corvane {

namespace {

// The free function is a template argument, so the unique_ptr aliases below need no deleter object
// when they are constructed. unique_ptr does not call it for null.
template <auto Free>
struct Freer {
    template <typename T>
    void operator()(T* object) const {
        Free(object);
    }
};
using Certificate = std::unique_ptr<X509, Freer<X509_free>>;
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY_free>>;
using Bio = std::unique_ptr<BIO, Freer<BIO_free>>;
using Names = std::unique_ptr<GENERAL_NAMES, Freer<GENERAL_NAMES_free>>;

constexpr long kSecondsPerDay = 24 * 60 * 60;

// Key bytes do not outlive their use in memory.
struct SecretText {
    std::string bytes;
    // A plain memset just before the string is freed could be optimised away; OPENSSL_cleanse is
    // not.
    ~SecretText() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// The first reason on the library's error queue, which it then empties.
std::string libraryReason() {
    std::string reason;
    // The loop goes on after the first reason so that no leftover error is blamed for a later
    // failure. Call this once per failure: a second call finds the queue empty and gives the PEM
    // wording.
    while (const unsigned long code = ERR_get_error()) {
        if (reason.empty() && ERR_reason_error_string(code) != nullptr) reason = ERR_reason_error_string(code);
    }
    return reason.empty() ? "it is not in PEM form" : reason;
}

// A key with a pass phrase cannot be used: nobody is there to type it, and
// the library's default would ask on the terminal and wait.
int noPassPhrase(char*, int, int, void*) { return 0; }

std::string pemText(BIO* bio) {
    char* data = nullptr;
    // data points into the BIO's own buffer, so the text has to be copied before the BIO is freed.
    const long length = BIO_get_mem_data(bio, &data);
    return length > 0 ? std::string(data, static_cast<std::size_t>(length)) : std::string();
}

// A name a certificate may carry as a DNS name: labels of letters, digits
// and inner hyphens. Anything else the system calls itself is left out
// rather than written into the certificate.
bool isDnsName(std::string_view name) {
    // 253 characters is the longest a DNS name can be in text form, and 63 the longest a label can
    // be.
    if (name.empty() || name.size() > 253) return false;
    std::size_t labelLength = 0;
    char previous = '.';
    for (const char c : name) {
        if (c == '.') {
            if (labelLength == 0 || previous == '-') return false;
            labelLength = 0;
        } else if (std::isalnum(static_cast<unsigned char>(c)) || (c == '-' && labelLength > 0)) {
            if (++labelLength > 63) return false;
        } else {
            return false;
        }
        previous = c;
    }
    // The end of the name closes the last label as a dot would: "my-pc.lan" passes, while "pc-",
    // "pc." and "a..b" fail.
    return labelLength > 0 && previous != '-';
}

bool addExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is both issuer and subject here. The "hash" value is computed from the
    // subject's public key, so the key must be set before that extension is added.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr) return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    // X509_add_ext stores a copy, so this one is freed whether or not adding worked.
    X509_EXTENSION_free(extension);
    return added;
}

bool addDnsNames(X509* certificate, const std::vector<std::string>& dnsNames) {
    Names names(sk_GENERAL_NAME_new_null());
    if (!names) return false;
    for (const std::string& dnsName : dnsNames) {
        GENERAL_NAME* entry = GENERAL_NAME_new();
        ASN1_IA5STRING* text = ASN1_IA5STRING_new();
        if (entry == nullptr || text == nullptr ||
            ASN1_STRING_set(text, dnsName.data(), static_cast<int>(dnsName.size())) != 1) {
            // Until set0_value below joins them, entry and text are owned separately and both must
            // be freed. Both functions accept null.
            GENERAL_NAME_free(entry);
            ASN1_IA5STRING_free(text);
            return false;
        }
        // From here entry owns text, so freeing entry frees both. A successful push then hands
        // entry to names, which frees the whole list.
        GENERAL_NAME_set0_value(entry, GEN_DNS, text);
        if (sk_GENERAL_NAME_push(names.get(), entry) == 0) {
            GENERAL_NAME_free(entry);
            return false;
        }
    }
    // The list is encoded into the certificate and stays owned by names. The 0 marks the extension
    // as not critical.
    return X509_add1_ext_i2d(certificate, NID_subject_alt_name, names.get(), 0, X509V3_ADD_DEFAULT) == 1;
}

// A random positive serial number, as certificates of one issuer must not share one.
bool setRandomSerial(X509* certificate) {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return false;
    // Clearing the top bit keeps the number positive, and setting the next one keeps the first
    // byte from being zero, so the serial always has 16 bytes: 0xFF becomes 0x7F and 0x00 becomes
    // 0x40.
    bytes[0] = static_cast<unsigned char>((bytes[0] & 0x7F) | 0x40);
    BIGNUM* number = BN_bin2bn(bytes, sizeof bytes, nullptr);
    const bool set = number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate)) != nullptr;
    BN_free(number);
    return set;
}

// A certificate for key, dated from a day before now (a phone whose clock is
// a little behind must not find it not yet valid) for kHttpsCertificateDays,
// signed by the key itself. Its names and extensions are those of renewed
// when given, otherwise made for hostName.
Certificate makeCertificate(EVP_PKEY* key, const std::string& hostName, std::time_t now, const X509* renewed) {
    // The dates run from one day before now to kHttpsCertificateDays - 1 days after it, so the day
    // added in front does not push the span past the limit. A failure at any step returns null and
    // frees what was built.
    Certificate certificate(X509_new());
    if (!certificate || X509_set_version(certificate.get(), X509_VERSION_3) != 1 ||
        !setRandomSerial(certificate.get()) ||
        X509_time_adj_ex(X509_getm_notBefore(certificate.get()), -1, 0, &now) == nullptr ||
        X509_time_adj_ex(X509_getm_notAfter(certificate.get()), kHttpsCertificateDays - 1, 0, &now) == nullptr ||
        X509_set_pubkey(certificate.get(), key) != 1) {
        return nullptr;
    }
    if (renewed != nullptr) {
        if (X509_set_subject_name(certificate.get(), X509_get_subject_name(renewed)) != 1) return nullptr;
        // Extensions are copied in their order. A copied subject key identifier still fits,
        // because a renewal keeps the key.
        for (int i = 0; i < X509_get_ext_count(renewed); ++i) {
            if (X509_add_ext(certificate.get(), X509_get_ext(renewed, i), -1) != 1) return nullptr;
        }
    } else {
        const std::string host = lowerCaseAscii(hostName);
        std::vector<std::string> dnsNames;
        // The host goes first because the front entry becomes the common name. "My-PC" gives
        // "my-pc" and "localhost"; "my_pc" is no DNS name and leaves only "localhost". The second
        // test keeps "localhost" from being listed twice.
        if (isDnsName(host) && host != "localhost") dnsNames.push_back(host);
        dnsNames.push_back("localhost");
        // The common name is limited to 64 characters; browsers go by the DNS names.
        const std::string commonName = dnsNames.front().size() <= 64 ? dnsNames.front() : "localhost";
        // This is the certificate's own name object, so entries go straight into it and it must
        // not be freed here.
        X509_NAME* subject = X509_get_subject_name(certificate.get());
        const auto entry = [&](const char* field, const std::string& value) {
            return X509_NAME_add_entry_by_txt(subject, field, MBSTRING_UTF8,
                                              reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1,
                                              0) == 1;
        };
        if (!entry("CN", commonName) || !entry("O", "Corvane") ||
            !addExtension(certificate.get(), NID_basic_constraints, "critical,CA:FALSE") ||
            !addExtension(certificate.get(), NID_key_usage, "critical,digitalSignature") ||
            !addExtension(certificate.get(), NID_ext_key_usage, "serverAuth") ||
            !addExtension(certificate.get(), NID_subject_key_identifier, "hash") ||
            !addDnsNames(certificate.get(), dnsNames)) {
            return nullptr;
        }
    }
    // The issuer is copied from the subject, so the subject must be complete by now. Signing comes
    // last because the signature covers all the fields set before it.
    if (X509_set_issuer_name(certificate.get(), X509_get_subject_name(certificate.get())) != 1 ||
        X509_sign(certificate.get(), key, EVP_sha256()) == 0) {
        return nullptr;
    }
    return certificate;
}

std::string certificatePem(X509* certificate) {
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), certificate) != 1) return {};
    return pemText(bio.get());
}

std::string fingerprintOf(const X509* certificate) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // SHA-256 gives 32 bytes, so the text has 64 digits and 31 colons, 95 characters in all.
    if (X509_digest(certificate, EVP_sha256(), digest, &length) != 1) return {};
    return fingerprintText(std::string_view(reinterpret_cast<const char*>(digest), length));
}

class Preparation {
public:
    Preparation(const std::string& folder, std::string hostName, std::time_t now)
        : hostName_(std::move(hostName)), now_(now) {
        result_.CertificateFile = folder + "/" + kHttpsCertificateFileName;
        result_.KeyFile = folder + "/" + kHttpsKeyFileName;
    }

    HttpsCertificate run() {
        // Errors left on this thread's queue by earlier OpenSSL calls would otherwise be reported
        // as the reason for a failure here.
        ERR_clear_error();
        SecretText keyPem;
        std::string certificateText;
        const ReadResult keyRead = read(result_.KeyFile, keyPem.bytes);
        const ReadResult certificateRead = read(result_.CertificateFile, certificateText);
        // read() has already set the Problem. A file that cannot be read must not count as
        // missing, or the code would go on to make a new one in its place.
        if (keyRead == ReadResult::Failed || certificateRead == ReadResult::Failed) return finish();
        if (keyRead == ReadResult::Missing && certificateRead == ReadResult::Missing) return makePair();
        if (keyRead == ReadResult::Missing) {
            return problem("the key " + result_.KeyFile + " is missing, and the certificate " +
                           result_.CertificateFile + " cannot be used without it. Put the key back, or " +
                           removeBoth());
        }
        Key key = loadKey(keyPem.bytes);
        // loadKey has recorded the problem, so finish() only has to return it; the same holds for
        // loadCertificate below.
        if (!key) return finish();
        // A first start that stopped after writing the key: the certificate
        // is public and is made again for it.
        if (certificateRead == ReadResult::Missing) return makeCertificateFor(key.get(), nullptr);
        Certificate certificate = loadCertificate(certificateText);
        if (!certificate) return finish();
        if (X509_check_private_key(certificate.get(), key.get()) != 1) {
            ERR_clear_error();
            return problem("the key " + result_.KeyFile + " does not belong to the certificate " +
                           result_.CertificateFile + ". Put the right key there, or " + removeBoth());
        }
        // Both conditions are needed: this key cannot renew a certificate that another issuer
        // signed. Such a certificate is used as it is, even when it ends soon.
        if (endsSoon(certificate.get()) && isSelfSigned(certificate.get(), key.get())) {
            return makeCertificateFor(key.get(), certificate.get());
        }
        result_.Fingerprint = fingerprintOf(certificate.get());
        return finish();
    }

private:
    HttpsCertificate finish() {
        // Leftover errors would mislead later OpenSSL calls on this thread, since SSL_get_error
        // looks at the same queue.
        ERR_clear_error();
        if (!result_.Problem.empty()) result_.Fingerprint.clear();
        return result_;
    }

    // A file that cannot be written, and what the owner can do about it.
    HttpsCertificate cannotWrite(const std::string& path, int error, const std::string& ownInstead) {
        const std::string folder = path.substr(0, path.rfind('/'));
        return problem("cannot write " + path + ": " + std::strerror(error) + ". Make the folder " + folder +
                       " writable for this user, so that Corvane can make the files there, or put " + ownInstead +
                       " there yourself.");
    }

    HttpsCertificate problem(std::string text) {
        result_.Problem = std::move(text);
        return finish();
    }

    std::string removeBoth() const {
        return "remove both " + result_.CertificateFile + " and " + result_.KeyFile +
               " to have a new pair made (phones will then show a new fingerprint).";
    }

    ReadResult read(const std::string& path, std::string& bytes) {
        std::string error;
        const ReadResult read = readWholeFile(path, bytes, error);
        // The first failure is kept. The key is read first, so when both files fail the report
        // names the key.
        if (read == ReadResult::Failed && result_.Problem.empty()) {
            result_.Problem = "cannot read " + path + ": " + error;
        }
        return read;
    }

    Key loadKey(const std::string& pem) {
        // The BIO reads straight from pem without copying it, so pem must outlive the BIO.
        Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
        Key key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, noPassPhrase, nullptr) : nullptr);
        if (!key) {
            // The word stands in both PEM forms of a protected key, the "ENCRYPTED PRIVATE KEY"
            // header and the "Proc-Type: 4,ENCRYPTED" line.
            const std::string why = pem.find("ENCRYPTED") != std::string::npos
                                        ? "it is protected by a pass phrase, which nobody is there to type"
                                        : libraryReason();
            problem("the key " + result_.KeyFile + " cannot be read (" + why + "). Put a readable key there, or " +
                    removeBoth());
        }
        return key;
    }

    Certificate loadCertificate(const std::string& pem) {
        Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
        // This reads the first certificate in the text only; a chain after it is not looked at
        // here.
        Certificate certificate(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
        if (!certificate) {
            problem("the certificate " + result_.CertificateFile + " cannot be read (" + libraryReason() +
                    "). Put a readable certificate there, or " + removeBoth());
        }
        return certificate;
    }

    bool endsSoon(const X509* certificate) const {
        std::time_t threshold = now_ + kHttpsRenewalDays * kSecondsPerDay;
        // The result is negative when the end date is not after the threshold: 29 days left counts
        // as soon, 31 does not. A date that cannot be compared gives 0 and so does not start a
        // renewal.
        return X509_cmp_time(X509_get0_notAfter(certificate), &threshold) < 0;
    }

    static bool isSelfSigned(X509* certificate, EVP_PKEY* key) {
        // Equal names alone prove nothing about the signer, so the signature is also checked with
        // the key. A failed check leaves errors on the queue, which the next line clears.
        const bool self = X509_NAME_cmp(X509_get_issuer_name(certificate), X509_get_subject_name(certificate)) == 0 &&
                          X509_verify(certificate, key) == 1;
        ERR_clear_error();
        return self;
    }

    HttpsCertificate makePair() {
        Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
        Bio bio(BIO_new(BIO_s_secmem()));
        if (!key || !bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
            return problem("cannot make a key: " + libraryReason());
        }
        SecretText pem{pemText(bio.get())};
        if (const int error = writeWholeNewFile(result_.KeyFile, pem.bytes, 0600); error != 0) {
            return cannotWrite(result_.KeyFile, error,
                               std::string("a certificate and key of your own as ") + kHttpsCertificateFileName +
                                   " and " + kHttpsKeyFileName);
        }
        result_.Made = HttpsCertificate::Change::NewPair;
        return makeCertificateFor(key.get(), nullptr);
    }

    // Writes a new certificate for key: a new file, or in place of renewed.
    HttpsCertificate makeCertificateFor(EVP_PKEY* key, X509* renewed) {
        Certificate certificate = makeCertificate(key, hostName_, now_, renewed);
        const std::string pem = certificate ? certificatePem(certificate.get()) : std::string();
        if (pem.empty()) return problem("cannot make a certificate: " + libraryReason());
        int error = 0;
        if (renewed == nullptr) {
            error = writeWholeNewFile(result_.CertificateFile, pem, 0644);
        } else {
            replaceFileContents(result_.CertificateFile, pem, &error);
        }
        if (error != 0 && renewed != nullptr) {
            // The old certificate still serves; browsers warn about its date.
            result_.Warning = "the certificate " + result_.CertificateFile +
                              " ends soon and could not be renewed: " + std::strerror(error);
            result_.Fingerprint = fingerprintOf(renewed);
            return finish();
        }
        if (error != 0) {
            return cannotWrite(result_.CertificateFile, error,
                               std::string("a certificate for the key ") + kHttpsKeyFileName + " as " +
                                   kHttpsCertificateFileName);
        }
        if (result_.Made == HttpsCertificate::Change::None) result_.Made = HttpsCertificate::Change::NewCertificate;
        result_.Fingerprint = fingerprintOf(certificate.get());
        return finish();
    }

    HttpsCertificate result_;
    std::string hostName_;
    std::time_t now_;
};

}  // namespace

HttpsCertificate prepareHttpsCertificate(const std::string& programFolder, const std::string& hostName,
                                         std::time_t now) {
    return Preparation(programFolder, hostName, now).run();
}

std::string certificateFileFingerprint(const std::string& path) {
    std::string pem;
    std::string error;
    if (readWholeFile(path, pem, error) != ReadResult::Read) return {};
    Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    Certificate certificate(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    ERR_clear_error();
    return certificate ? fingerprintOf(certificate.get()) : std::string();
}

std::string fingerprintText(std::string_view digest) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : digest) {
        // Where char is signed, a byte such as 0xAB would be negative and give a wrong index. The
        // bytes 0xAB 0x12 give "AB:12".
        const auto byte = static_cast<unsigned char>(c);
        if (!text.empty()) text += ':';
        text += kHex[byte >> 4];
        text += kHex[byte & 0x0F];
    }
    return text;
}

}  // namespace corvane
