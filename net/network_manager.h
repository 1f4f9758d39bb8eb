#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "net/client.h"
#include "net/message.h"
#include "net/protocol_actions.h"
#include "rules/move.h"

// The online session: the prepared messages of the matchmaking conversation and the one
// connection they go out on. Made once, when online play is on, and kept until the program
// quits. Everything here runs on the main thread.
//
// The message objects are reused for every sending; each value is set just before its send,
// and the connection frames a message before Send returns, so a later value never reaches a
// message already sent. A failed connection never disturbs the caller: the sends are dropped
// with a console line each, and the connection is tried again by itself (see Client); every new
// connection opens with "connect" and the identity. Link() tells how it stands.
class NetworkManager {
  public:
    using LogFn = Client::LogFn;

    // Connects to 127.0.0.1:8080 and announces `uuid`.
    explicit NetworkManager(std::string uuid);
    // The same, to the server at `address` (dotted IPv4) and `port`; `log` receives the
    // session's and the connection's main-thread lines (stdout when empty), `detail` the full
    // text of every message sent (none when empty). Neither ever sees the identity itself.
    NetworkManager(std::string uuid, std::string address, uint16_t port, LogFn log = {},
                   RetryPolicy retry = {}, LogFn detail = {});
    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

    Message msg_register{Actions::kRegister, ""};
    Message msg_enterqueue{Actions::kEnterQueue, ""};
    Message msg_leavequeue{Actions::kLeaveQueue, ""};
    Message msg_makemove{Actions::kMakeMove, ""};
    Message msg_accept{Actions::kMatchFound, Actions::kConfirmed};
    Message msg_confirm{Actions::kConfirm, ""};
    Message msg_connect{Actions::kConnect, "placeholder"};
    Message msg_matchend{Actions::kMatchEnd, "placeholder"};
    std::unique_ptr<Client> client;

    // `uuid` becomes the first frame of every connection.
    void Connect(const std::string& uuid);
    void Register(const std::string& alias);
    void EnterQueue();
    void LeaveQueue();
    void Accept();
    void Confirm();
    void MakeMove(const Tafl::Move& move);
    // "win" when `win`, else "defeat". A defeat reported while there is no connection is kept
    // for the next one: a resignation must still reach the server.
    void Finished(bool win);
    // True once after such a defeat; the caller sends it again.
    bool TakeUnsentDefeat();

    bool MessageReady();
    std::optional<Message> Next();
    // How the connection stands; Stopped when there is no client at all.
    LinkStatus Link();
    void RetryNow();
    void Close();

  private:
    LogFn log_;
    bool unsent_defeat_ = false;
};
