#pragma once
// Turns the text a phone's browser sent (request line and header lines) into
// a ParsedRequest.

#include <string_view>

#include "server/parsed_request.h"

namespace corvane {

// Whether the "x-up-subno" header is read. Only a WAP gateway sets it, and a
// phone number is no secret, so it is ignored from peers that are not trusted
// gateways: the request is then parsed as if the header had not been sent.
enum class SubscriberNumber { Read, Ignored };

// Parses the request text; peerHost is the connection's peer host. Nothing
// fails loudly: an unreadable request line leaves a record with empty fields.
// Only lines ended by "\r\n" are read. The user stays none; recognising it is
// a later step.
ParsedRequest parseRequest(std::string_view text, std::string_view peerHost,
                           SubscriberNumber subscriberNumber = SubscriberNumber::Read);

// True when some accept item has exactly the value "text/vnd.wap.wml".
bool acceptsWml(const ParsedRequest& request);

}  // namespace corvane
