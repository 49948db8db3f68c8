#pragma once
// The TCP connection plug-in, loaded as the program loads it and driven by
// real loopback clients on other threads while the test's main thread runs
// the message loop the notifications arrive on.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "connection_plugin_abi.h"
#include "platform/dynamic_library.h"
#include "platform/message_loop.h"
#include "platform/window.h"

namespace connection_test {

constexpr int kWaitMs = 5000;

struct Plugin {
    platform::LibraryHandle library = platform::loadLibrary(CONNECTION_PLUGIN);
    InitializeProc initialize = platform::findExportAs<InitializeProc>(library, "Initialize");
    ListenProc listen = platform::findExportAs<ListenProc>(library, "Listen");
    DisconnectProc disconnect = platform::findExportAs<DisconnectProc>(library, "Disconnect");
    ConnectProc connect = platform::findExportAs<ConnectProc>(library, "Connect");
    SendProc send = platform::findExportAs<SendProc>(library, "Send");
    CanKeepProc canKeep = platform::findExportAs<CanKeepProc>(library, "CanKeep");
    DeleteProc destroy = platform::findExportAs<DeleteProc>(library, "Delete");
    ListenSecureProc listenSecure = platform::findExportAs<ListenSecureProc>(library, "ListenSecure");
    SetPreferenceProc setPreference = platform::findExportAs<SetPreferenceProc>(library, "SetPreference");
    GetErrorMessageProc errorMessage = platform::findExportAs<GetErrorMessageProc>(library, "GetErrorMessage");
};

// What a main window sees of the plug-in: every notification, with the bytes
// of each data block copied, and each release with its user data.
struct MainWindow {
    struct Notice {
        platform::UINT message;
        ConnectionRecord* record;
        int32_t closed;
        int32_t port;
        std::string bytes;
        // The record's texts as they were then (a released record is gone).
        std::string peerAddress, localAddress, peerHost;
    };
    std::vector<Notice> notices;
    std::function<void(const Notice&)> onNotice;
    platform::Hwnd hwnd = platform::createMessageWindow(
        [this](platform::Hwnd, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
            if (message < WM_CONN_DATA || message > WM_LISTEN_STATE) return platform::LRESULT{0};
            auto* record = reinterpret_cast<ConnectionRecord*>(lParam);
            const auto text = [](const char* value) { return std::string(value != nullptr ? value : "(null)"); };
            Notice notice{message, record, record->closed, record->port, {}, "", "", ""};
            notice.peerAddress = text(record->peerAddress);
            notice.localAddress = text(record->localAddress);
            notice.peerHost = text(record->peerHost);
            if (message == WM_CONN_DATA) {
                uint16_t count = 0;
                std::memcpy(&count, reinterpret_cast<const void*>(wParam), sizeof count);
                notice.bytes.assign(reinterpret_cast<const char*>(wParam) + sizeof count, count);
            }
            if (message == WM_CONN_ACCEPTED) {
                record->userData = new int(static_cast<int>(notices.size()));
                record->release = &MainWindow::release;
            }
            notices.push_back(notice);
            if (onNotice) onNotice(notices.back());
            return platform::LRESULT{0};
        });

    MainWindow() = default;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow() { platform::destroyWindow(hwnd); }

    static inline std::atomic<int> releases{0};
    static void release(void* data) {
        delete static_cast<int*>(data);
        ++releases;
    }

    int count(platform::UINT message) const {
        int n = 0;
        for (const auto& notice : notices) n += notice.message == message;
        return n;
    }
    std::string dataOf(ConnectionRecord* record) const {
        std::string all;
        for (const auto& notice : notices) {
            if (notice.message == WM_CONN_DATA && notice.record == record) all += notice.bytes;
        }
        return all;
    }
    const Notice* first(platform::UINT message) const {
        for (const auto& notice : notices) {
            if (notice.message == message) return &notice;
        }
        return nullptr;
    }
};

// A loopback connection to port from source (127.0.0.2 and up are other
// peers of the same machine); -1 when it fails. Bound with SO_REUSEADDR, its
// port does not keep another test's listener from binding it.
inline int connectTo(int port, const char* source = "127.0.0.1") {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, source, &local.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return fd;
}

inline std::string readAll(int fd) {
    std::string all;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) all.append(buffer, static_cast<std::size_t>(n));
    return all;
}

// Whether the server has ended the connection: an end of data or a reset waits.
inline bool closedByServer(int fd) {
    pollfd state{fd, POLLIN | POLLRDHUP, 0};
    char byte = 0;
    return poll(&state, 1, 0) == 1 && recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

inline void sendText(int fd, const std::string& text) { ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

class connection : public ::testing::Test {
protected:
    static void SetUpTestSuite() { platform::initialize(); }

    void SetUp() override {
        ASSERT_NE(plugin.library, nullptr) << platform::lastLibraryError();
        MainWindow::releases = 0;
        PluginInfo info{-1, "", ""};
        plugin.initialize(&info);
        ASSERT_EQ(info.kind, CV_PLUGIN_KIND_CONNECTION);
    }
    void TearDown() override { plugin.destroy(); }

    // Listens on a free port and returns it once the plug-in has reported.
    int startListening() {
        handle = plugin.listen(window.hwnd, 0);
        EXPECT_TRUE(platform::processMessagesUntil([&] { return window.count(WM_LISTEN_STATE) > 0; }, kWaitMs));
        const auto* state = window.first(WM_LISTEN_STATE);
        EXPECT_NE(state, nullptr);
        return state != nullptr && state->closed == 0 ? state->port : -1;
    }

    // A connection from source that the carrier has accepted, after what it
    // sent (if anything) has been delivered.
    int openAccepted(int port, const char* source, const std::string& sent = "") {
        const int accepted = window.count(WM_CONN_ACCEPTED);
        const int fd = connectTo(port, source);
        EXPECT_GE(fd, 0) << source;
        if (!sent.empty()) sendText(fd, sent);
        EXPECT_TRUE(platform::processMessagesUntil(
            [&] { return window.count(WM_CONN_ACCEPTED) > accepted && window.dataOf(lastAccepted()) == sent; },
            kWaitMs));
        return fd;
    }
    ConnectionRecord* lastAccepted() const {
        for (auto notice = window.notices.rbegin(); notice != window.notices.rend(); ++notice) {
            if (notice->message == WM_CONN_ACCEPTED) return notice->record;
        }
        return nullptr;
    }
    // Lets the carrier act for a while.
    static void idle(int ms) { platform::processMessagesUntil([] { return false; }, ms); }

    Plugin plugin;
    MainWindow window;
    CvListenHandle handle = 0;
};

}  // namespace connection_test
