#pragma once
// A port for a server a test starts: free now, and outside the range the
// system hands out to outgoing connections, so that another test's client
// socket cannot take it between the choice and the server's bind.

namespace corvane::test {

// A port nothing is bound to on any address, chosen at random below the
// system's ephemeral range; 0 when none could be found.
int freeServerPort();

}  // namespace corvane::test
