// The HTTPS address a browser on the phones' port is pointed to: the host
// it used, with the secure port; nothing of a Host header but a host.

#include <gtest/gtest.h>

#include <string>

#include "server/secure_address.h"

namespace corvane {
namespace {

struct AddressCase {
    std::string Host;
    const char* Local;
    const char* Address;
};

TEST(SecureAddress, IsTheHostTheBrowserUsedWithTheSecurePort) {
    const AddressCase cases[] = {
        {"pc", "192.0.2.7", "https://pc:8443/"},
        {"192.168.1.5:8080", "192.0.2.7", "https://192.168.1.5:8443/"},
        {"Corvane-PC.example:80", "192.0.2.7", "https://Corvane-PC.example:8443/"},
        {"[fe80::1]:8080", "192.0.2.7", "https://[fe80::1]:8443/"},
        {"[2001:db8::7]", "192.0.2.7", "https://[2001:db8::7]:8443/"},
        {"[::ffff:192.168.1.5]:80", "192.0.2.7", "https://[::ffff:192.168.1.5]:8443/"},
        {"pc:", "192.0.2.7", "https://pc:8443/"},
        // No Host header, or none that is a host: the address the browser reached.
        {"", "192.0.2.7", "https://192.0.2.7:8443/"},
        {"pc:80x", "192.0.2.7", "https://192.0.2.7:8443/"},
        {"pc:80:81", "192.0.2.7", "https://192.0.2.7:8443/"},
        {"\"><b>x</b>", "192.0.2.7", "https://192.0.2.7:8443/"},
        {"user@pc", "192.0.2.7", "https://192.0.2.7:8443/"},
        {"pc/evil", "192.0.2.7", "https://192.0.2.7:8443/"},
        {"a b", "192.0.2.7", "https://192.0.2.7:8443/"},
        {"[fe80::1", "192.0.2.7", "https://192.0.2.7:8443/"},
        {"[zz::1]", "192.0.2.7", "https://192.0.2.7:8443/"},
        {"[fe80::1]x", "192.0.2.7", "https://192.0.2.7:8443/"},
        {"fe80::1", "192.0.2.7", "https://192.0.2.7:8443/"},  // an IPv6 address without its brackets
        {std::string(254, 'a'), "192.0.2.7", "https://192.0.2.7:8443/"},
        {std::string("p\0c", 3), "192.0.2.7", "https://192.0.2.7:8443/"},
        {"", "2001:db8::7", "https://[2001:db8::7]:8443/"},
        // Neither names a host.
        {"", "", ""},
        {"<x>", "<y>", ""},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE("Host " + c.Host + ", local " + c.Local);
        EXPECT_EQ(secureAddressFor(c.Host, c.Local, 8443), c.Address);
    }
}

}  // namespace
}  // namespace corvane
