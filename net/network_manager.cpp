#include "net/network_manager.h"

#include <exception>
#include <iostream>
#include <utility>

#include "net/identity_tag.h"
#include "net/move_json.h"
#include "net/protocol_actions.h"

NetworkManager::NetworkManager(std::string uuid)
    : NetworkManager(std::move(uuid), "127.0.0.1", Client::kDefaultPort) {}

NetworkManager::NetworkManager(std::string uuid, std::string address, uint16_t port, LogFn log,
                               RetryPolicy retry, LogFn detail)
    : log_(log ? std::move(log)
               : LogFn([](const std::string& line) { std::cout << line << '\n'
                                                               << std::flush; })) {
    // A session that cannot reach the server stays in place: every send is then dropped
    // quietly while the client keeps trying.
    try {
        client = std::make_unique<Client>(std::move(address), port, log_, retry, std::move(detail));
        // The greeting is in place before the first connection can open.
        Connect(uuid);
        client->Connect();
    } catch (const std::exception& e) {
        log_("Could not connect to server");
        log_(e.what());
    }
}

// The server knows the player by this first frame, on a new connection as on the first.
// Whoever has the identity can play as the player: the log names it by the server's tag.
void NetworkManager::Connect(const std::string& uuid) {
    msg_connect.value = uuid;
    log_("sent > connect, player " + IdentityTag(uuid));
    if (client)
        client->Greet(msg_connect);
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
    msg_matchend.value = win ? Actions::kWin : Actions::kDefeat;
    unsent_defeat_ = !win && !Link().Up();
    if (client)
        client->Send(msg_matchend);
}

bool NetworkManager::TakeUnsentDefeat() {
    return std::exchange(unsent_defeat_, false);
}

bool NetworkManager::MessageReady() {
    return client && client->MessageReady();
}

std::optional<Message> NetworkManager::Next() {
    return client ? client->Next() : std::nullopt;
}

LinkStatus NetworkManager::Link() {
    if (!client) {
        LinkStatus none;
        none.state = LinkStatus::State::Stopped;
        return none;
    }
    return client->Status();
}

void NetworkManager::RetryNow() {
    if (client)
        client->RetryNow();
}

void NetworkManager::Close() {
    if (client)
        client->Close();
}
