#pragma once
// Turns the text a phone's browser sent (request line and header lines) into
// a ParsedRequest.

#include <cstddef>
#include <string>
#include <string_view>

#include "server/parsed_request.h"

namespace corvane {

// Whether the "x-up-subno" header is read. Only a WAP gateway sets it, and a
// phone number is no secret, so it is ignored from peers that are not trusted
// gateways: the request is then parsed as if the header had not been sent.
enum class SubscriberNumber { Read, Ignored };

// Empty buffers for the parts of a request that every phone sends and that
// outgrow a short string: a request parsed into them needs no fresh heap
// blocks for those parts.
struct RequestRoom {
    std::string UserAgent;
    std::string SessionKey;
    HeaderList Accept;
};

// The buffers of a request that is done with, emptied, so that nothing of it
// reaches the next request parsed into them.
RequestRoom roomOf(ParsedRequest&& done);

// Parses the request text; peerHost is the connection's peer host. Nothing
// fails loudly: an unreadable request line leaves a record with empty fields.
// Only lines ended by "\r\n" are read. The user stays none; recognising it is
// a later step. The record is written into room's buffers.
ParsedRequest parseRequest(std::string_view text, std::string_view peerHost,
                           SubscriberNumber subscriberNumber = SubscriberNumber::Read, RequestRoom room = {});

// The cookie that carries a browser's session on the secure listener.
inline constexpr std::string_view kBrowserCookieName = "CorvaneSession";

// The most bytes of a form's body the secure listener reads: its forms hold
// a name and a password, or a line of text, and a token. A longer body is
// not read, nor waited for: the request then carries no form.
inline constexpr std::size_t kMaxFormBodyBytes = 8192;

// Whether a browser's request text can be answered: its header block has
// ended (at the first empty line) and as many bytes of body as its
// Content-Length announces have followed, unless that is more than
// kMaxFormBodyBytes.
bool browserRequestComplete(std::string_view text);

// A browser's request on the secure listener. Only the header block is read
// as headers. The query is read for every method, and a POST of
// application/x-www-form-urlencoded adds the fields of its body after it.
// The browser is known by its session cookie alone: the "ID10" cookie, the
// "Session" field and the subscriber number count for nothing here. The
// cookie's value becomes the session key and the Session value, with key
// source Cookie; without the cookie both are empty and the key source none.
// KeepsConnection says whether the connection may stay for the next request.
ParsedRequest parseBrowserRequest(std::string_view text, std::string_view peerHost);

// True when some accept item has exactly the value "text/vnd.wap.wml".
bool acceptsWml(const ParsedRequest& request);

}  // namespace corvane
