#pragma once
// A phone's request as the parser leaves it, read by every later step of the
// request cycle.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "menu/form_field.h"
#include "settings/user_record.h"

namespace corvane {

// One item of a comma-separated header list: "text/vnd.wap.wml;q=0.8" gives
// the value "text/vnd.wap.wml" and the parameters "q=0.8".
struct HeaderItem {
    std::string Value;
    std::string Parameters;
};
using HeaderList = std::vector<HeaderItem>;

// Presence flags of ParsedRequest::Presence.
namespace Presence {
enum : int32_t { SessionField = 1, Cookie = 2, SubscriberNumber = 4 };
}

// The "x-up-" device headers of WAP gateways; kept for completeness, only
// IsColor is read.
struct DeviceValues {
    std::string SoftKeySize;    // x-up-devcap-softkeysize
    std::string ScreenPixels;   // x-up-devcap-screenpixels
    std::string Uplink;         // x-up-uplink
    std::string FaxLimit;       // x-up-fax-limit
    HeaderList FaxAccepts;      // x-up-fax-accepts
    std::string ScreenChars;    // x-up-devcap-screenchars
    std::string MaxPdu;         // x-up-devcap-max-pdu
    std::string MessageSize;    // x-up-devcap-msize
    std::string ScreenDepth;    // x-up-devcap-screendepth
    std::string Charset;        // x-up-devcap-charset
    std::string IsColor;        // x-up-devcap-iscolor
    HeaderList FaxEncodings;    // x-up-fax-encodings
    std::string NumSoftKeys;    // x-up-devcap-numsoftkeys
};

struct ParsedRequest {
    std::string Method;
    std::string ProtocolVersion;
    std::string Path;       // undecoded; for GET without its query
    std::string UserAgent;
    std::string Page;       // the query field "Page"
    std::array<std::pair<std::string, std::string>, 3> UserAgentWords;
    HeaderList Accept;
    HeaderList AcceptCharset;
    HeaderList AcceptEncoding;
    HeaderList AcceptLanguage;
    std::string Host;
    std::string PeerHost;   // from the connection record
    DeviceValues Device;
    FormFields Fields;        // in the order sent, "Session" and "Page" not among them
    std::string SessionKey;         // what the phone is recognised by
    std::string SessionValue;       // the query field "Session"
    int32_t KeySource = KeySource::None;
    int32_t Presence = 0;           // Presence:: flags
    // A browser's request after which its connection may stay for the next
    // one: HTTP/1.1 without "Connection: close", and ending exactly where
    // the text given to the parser ends. Phones' requests never are.
    bool KeepsConnection = false;
    UserRecord* User = nullptr;     // set only by recognition and login
};

}  // namespace corvane
