#include "net/network_manager.h"

#include <exception>
#include <iostream>

#include "net/move_json.h"

NetworkManager::NetworkManager(std::string uuid)
    : NetworkManager(std::move(uuid), "127.0.0.1", Client::kDefaultPort) {}

NetworkManager::NetworkManager(std::string uuid, std::string address, uint16_t port, LogFn log)
    : log_(log ? std::move(log)
               : LogFn([](const std::string& line) { std::cout << line << '\n'
                                                               << std::flush; })) {
    // A session that cannot reach the server stays in place: every send is then dropped
    // quietly and the player waits offline in effect.
    try {
        client = std::make_unique<Client>(std::move(address), port, log_);
        client->Connect();
        // The first frame on the connection; the client holds it until the connect is done.
        Connect(uuid);
    } catch (const std::exception& e) {
        log_("Could not connect to server");
        log_(e.what());
    }
}

void NetworkManager::Connect(const std::string& uuid) {
    msg_connect.value = uuid;
    if (client)
        client->Send(msg_connect);
}

void NetworkManager::Register(const std::string& alias) {
    msg_register.value = alias;
    if (client)
        client->Send(msg_register);
}

void NetworkManager::EnterQueue() {
    if (client)
        client->Send(msg_enterqueue);
}

void NetworkManager::LeaveQueue() {
    if (client)
        client->Send(msg_leavequeue);
}

void NetworkManager::Accept() {
    if (client)
        client->Send(msg_accept);
}

void NetworkManager::Confirm() {
    if (client)
        client->Send(msg_confirm);
}

void NetworkManager::MakeMove(const Tafl::Move& move) {
    msg_makemove.value = ToJson(move);
    if (client)
        client->Send(msg_makemove);
}

void NetworkManager::Finished(bool win) {
    msg_matchend.value = win ? "win" : "defeat";
    if (client)
        client->Send(msg_matchend);
}

bool NetworkManager::MessageReady() {
    return client && client->MessageReady();
}

std::optional<Message> NetworkManager::Next() {
    return client ? client->Next() : std::nullopt;
}

void NetworkManager::Close() {
    if (client)
        client->Close();
}
