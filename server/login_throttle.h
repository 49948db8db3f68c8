#pragma once
// Slowing down password guessing. Wrong passwords are counted per address
// and user: after five, that address must wait before a password for that
// user is looked at again, one second at first, twice as long after each
// further wrong one, up to thirty seconds. An attempt that comes while the
// wait runs is not checked at all and is answered as a wrong password, only
// when the wait is over (the request cycle keeps its answer back until
// then). A right password ends the count. Other addresses, and other users
// from the same address, are never slowed.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace corvane {

class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    // Wrong passwords that cost nothing: a user who mistypes a few times is not slowed.
    static constexpr int kFreeFailures = 5;
    static constexpr std::chrono::milliseconds kFirstDelay{1000};
    static constexpr std::chrono::milliseconds kLongestDelay{30'000};
    // The count of an address that has been quiet this long after its wait
    // is forgotten.
    static constexpr std::chrono::minutes kQuietExpiry{15};
    // At most this many addresses and users are counted at once; beyond it
    // the longest quiet one is forgotten, so that a flood of addresses costs
    // bounded memory.
    static constexpr std::size_t kMaxEntries = 4096;

    // Who the attempts come from and whom they are for: the peer address and
    // the user as the login names it (the single user in single-user mode).
    struct Key {
        std::string Address;
        std::string User;
        bool operator<(const Key& other) const {
            return Address != other.Address ? Address < other.Address : User < other.User;
        }
    };

    // An attempt refused while a wait runs: when the wait ends, and whether
    // it is the first refusal of this wait (which is logged).
    struct Refusal {
        Clock::time_point Until;
        bool FirstOfWait = false;
    };

    // Whether an attempt for key at now must be refused unchecked.
    std::optional<Refusal> refuse(const Key& key, Clock::time_point now);
    // A checked attempt for key failed at now; starts a wait from the fifth failure on.
    void failed(const Key& key, Clock::time_point now);
    // A checked attempt for key succeeded: its count is forgotten.
    void succeeded(const Key& key);

    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        int Failures = 0;
        Clock::time_point WaitEnds;
        Clock::time_point LastFailure;
        bool RefusalLogged = false;
    };

    bool expired(const Entry& entry, Clock::time_point now) const;
    void makeRoom(Clock::time_point now);

    std::map<Key, Entry> entries_;
};

}  // namespace corvane
