/*
 * Turns socket bytes into the payload stream of binary WebSocket messages, and outgoing frames
 * into WebSocket bytes, with websocketpp doing the protocol and no socket of its own. Receive
 * feeds the library, whose handlers run inside that call: they append payloads through stream_ or
 * record in ended_ why the connection is over. What the library writes, handshake and control
 * frames included, leaves through wire_. Server and Client attach the handlers before they start
 * the handshake.
 */
#include "server/websocket/ws_codec.h"

#include <utility>

#include <websocketpp/client.hpp>
#include <websocketpp/config/core.hpp>
#include <websocketpp/config/core_client.hpp>
#include <websocketpp/server.hpp>

namespace {

// One endpoint per connection: it is small, and nothing is shared between threads.
template <class Endpoint>
class Codec : public WsCodec {
  public:
    using Connection = typename Endpoint::connection_ptr;
    using MessagePtr = typename Endpoint::message_ptr;

    explicit Codec(WireFn wire) : wire_(std::move(wire)) {
        endpoint_.clear_access_channels(websocketpp::log::alevel::all);
        endpoint_.clear_error_channels(websocketpp::log::elevel::all);
    }

    // The connection's pending read holds it: ending it lets it go. Nothing is written then,
    // and no handler runs into a codec being destroyed.
    ~Codec() override {
        // Client can throw on a bad host before Attach, which leaves no connection to end.
        if (!connection_) {
            return;
        }
        connection_->set_write_handler(
            [](websocketpp::connection_hdl, const char*, size_t) { return std::error_code(); });
        connection_->set_open_handler(nullptr);
        connection_->set_message_handler(nullptr);
        connection_->set_fail_handler(nullptr);
        connection_->set_close_handler(nullptr);
        connection_->fatal_error();
    }

    // Wires the handlers; the caller then starts the connection as its role does.
    void Attach(Connection connection, size_t max_message) {
        // The handlers capture this, so the codec must stay at one address; the factories keep it
        // in a unique_ptr.
        connection_ = std::move(connection);
        connection_->set_max_message_size(max_message);
        connection_->set_write_handler(
            [this](websocketpp::connection_hdl, const char* data, size_t size) {
                const auto* bytes = reinterpret_cast<const uint8_t*>(data);
                wire_(std::vector<uint8_t>(bytes, bytes + size));
                return std::error_code();
            });
        connection_->set_open_handler([this](websocketpp::connection_hdl) { opened_ = true; });
        connection_->set_message_handler(
            [this](websocketpp::connection_hdl, MessagePtr message) { Take(*message); });
        connection_->set_fail_handler([this](websocketpp::connection_hdl) {
            End("WebSocket handshake failed: " + connection_->get_ec().message());
        });
        connection_->set_close_handler([this](websocketpp::connection_hdl) {
            // No close frame came, yet this end sent one with a code: the library refused what
            // came in.
            namespace status = websocketpp::close::status;
            const auto local = connection_->get_local_close_code();
            // Local 1002 with remote 1006 counts as refused. A client closing with 1000 makes the
            // remote code 1000, and a connection dropped without a close leaves both at 1006:
            // neither is a refusal.
            const bool refused = connection_->get_remote_close_code() == status::abnormal_close &&
                                 local != status::abnormal_close && local != status::no_status;
            End(refused ? "bad WebSocket message: " + connection_->get_local_close_reason()
                        : "closed by the client");
        });
    }

    Endpoint& Lib() { return endpoint_; }
    Connection& Con() { return connection_; }

    // Appends payloads to `stream` and returns why the connection is over, empty while it goes on.
    // Payloads taken before the end stay in `stream` beside the reason, and later calls repeat the
    // reason without reading.
    std::string Receive(const uint8_t* bytes, size_t size, std::vector<uint8_t>& stream) override {
        if (!ended_.empty()) {
            return ended_;
        }
        stream_ = &stream;
        const auto* data = reinterpret_cast<const char*>(bytes);
        size_t used = 0;
        // Nothing after the start of a close is read: the bytes after a refused header are no
        // frames.
        while (used < size && ended_.empty() && (!opened_ || Open())) {
            // One call may take less than it is offered, so the loop offers the rest; 0 means that
            // no read is pending, and trying again would spin.
            const size_t n = connection_->read_some(data + used, size - used);
            if (n == 0) {
                break;
            }
            used += n;
        }
        stream_ = nullptr;
        // A handshake that failed without reaching the fail handler shows as a state past
        // connecting with opened_ still unset.
        if (ended_.empty() && !opened_ &&
            connection_->get_state() != websocketpp::session::state::connecting) {
            ended_ = "WebSocket handshake failed: " + connection_->get_ec().message();
        }
        if (ended_.empty() && opened_ && !Open()) {
            // The library began a close of its own: a protocol error or a message too big.
            ended_ = "bad WebSocket message: " + connection_->get_local_close_reason();
        }
        // With 10 bytes in and 6 taken before a 0, the 4 left over would be lost and the stream
        // broken, so the connection ends.
        if (ended_.empty() && used < size && Open()) {
            ended_ = "WebSocket connection no longer reading";
        }
        return ended_;
    }

    void Send(const uint8_t* bytes, size_t size) override {
        // Frames are dropped silently before the handshake is done and after the end. Otherwise
        // each call makes one binary message.
        if (Open()) {
            connection_->send(bytes, size, websocketpp::frame::opcode::binary);
        }
    }

    void SendText(const std::string& text) override {
        if (Open()) {
            connection_->send(text, websocketpp::frame::opcode::text);
        }
    }

    bool Open() const override {
        // opened_ stays set after a close, so the state is asked too; ended_ covers a refused text
        // message, after which the library may still count the connection as open.
        return opened_ && ended_.empty() &&
               connection_->get_state() == websocketpp::session::state::open;
    }

    void SetMaxMessage(size_t max_message) override {
        connection_->set_max_message_size(max_message);
    }

  private:
    void Take(const typename MessagePtr::element_type& message) {
        if (message.get_opcode() != websocketpp::frame::opcode::binary) {
            End("text WebSocket message (frames travel in binary messages)");
            return;
        }
        // One read can hold several messages: with binary, text, binary the first payload is kept
        // and the third dropped.
        if (stream_ != nullptr && ended_.empty()) {
            const std::string& payload = message.get_payload();
            stream_->insert(stream_->end(), payload.begin(), payload.end());
        }
    }

    void End(std::string why) {
        // The first reason stands; a close that follows does not replace it.
        if (ended_.empty()) {
            ended_ = std::move(why);
        }
    }

    WireFn wire_;
    Endpoint endpoint_;
    Connection connection_;
    std::vector<uint8_t>* stream_ = nullptr;  // set while Receive runs
    bool opened_ = false;
    std::string ended_;
};

using ServerEndpoint = websocketpp::server<websocketpp::config::core>;
using ClientEndpoint = websocketpp::client<websocketpp::config::core_client>;

}  // namespace

std::unique_ptr<WsCodec> WsCodec::Server(WireFn wire, size_t max_message) {
    auto codec = std::make_unique<Codec<ServerEndpoint>>(std::move(wire));
    codec->Attach(codec->Lib().get_connection(), max_message);
    codec->Con()->start();
    return codec;
}

std::unique_ptr<WsCodec> WsCodec::Client(WireFn wire, const std::string& host, size_t max_message) {
    auto codec = std::make_unique<Codec<ClientEndpoint>>(std::move(wire));
    std::error_code ec;
    auto connection = codec->Lib().get_connection("ws://" + host + "/", ec);
    if (ec) {
        throw std::invalid_argument("bad WebSocket host \"" + host + "\": " + ec.message());
    }
    codec->Attach(connection, max_message);
    // Connecting writes the request through wire_, perhaps before this returns, so the handlers
    // must be in place by now.
    codec->Lib().connect(connection);
    return codec;
}
