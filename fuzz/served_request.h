#pragma once
// One request through the whole request cycle, as the main window would
// lend it its program: the folder, menus, users and program group, on a
// connection from and to peer, arriving on port (the secure listener when
// it is securePort).

#include <cstdint>
#include <string>
#include <vector>

#include "server/request_cycle.h"

namespace corvane::fuzz {

struct Served {
    std::string ProgramFolder;
    MenuList* Menus = nullptr;
    PreferenceGroup* ProgramGroup = nullptr;
    std::string Peer = "127.0.0.1";
    int32_t Port = 8080;
    int32_t SecurePort = 0;
};

inline std::string serve(const Served& program, std::vector<UserRecord>& users, UserRecord& singleUser,
                         const std::string& request) {
    ServerContext context;
    context.ProgramFolder = program.ProgramFolder;
    context.Menus = program.Menus;
    context.Users = &users;
    context.SingleUser = &singleUser;
    context.ProgramGroup = program.ProgramGroup;
    context.SecurePort = program.SecurePort;
    ConnectionRecord connection{};
    connection.peerAddress = program.Peer.c_str();
    connection.localAddress = program.Peer.c_str();
    connection.peerHost = program.Peer.c_str();
    connection.port = program.Port;
    return answerRequest(context, request, connection);
}

}  // namespace corvane::fuzz
