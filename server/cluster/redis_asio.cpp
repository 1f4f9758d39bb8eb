/*
 * Lets hiredis wait on its socket through Asio. The hooks set by AttachToAsio record read or write
 * interest in an Adapter, which arms a one-shot wait for that direction; when it completes, Ready
 * calls hiredis' handler and arms again while the interest lasts. Cleanup detaches the adapter
 * from the context, and a wait still outstanding keeps the adapter itself alive.
 */
#include "server/cluster/redis_asio.h"

#include <memory>

#include <hiredis/async.h>
#include <asio/posix/stream_descriptor.hpp>

namespace {

class Adapter : public std::enable_shared_from_this<Adapter> {
  public:
    Adapter(redisAsyncContext& context, const asio::any_io_executor& executor)
        : context_(&context), socket_(executor, context.c.fd) {}

    void Want(bool write, bool wanted) {
        (write ? want_write_ : want_read_) = wanted;
        // Losing interest cancels nothing: a wait already running completes and Ready ignores it.
        if (wanted) {
            Arm(write);
        }
    }

    // hiredis is about to close the socket and free the context.
    void Detach() {
        context_ = nullptr;
        want_read_ = want_write_ = false;
        asio::error_code ignored;
        // Cancelled waits still complete, with an error. The release that follows gives up the
        // descriptor unclosed, or the adapter's destructor would close hiredis' socket.
        socket_.cancel(ignored);
        (void)socket_.release();
    }

  private:
    void Arm(bool write) {
        bool& pending = write ? write_pending_ : read_pending_;
        // One wait per direction at a time, so repeated addRead or addWrite calls do not stack up.
        if (pending || context_ == nullptr) {
            return;
        }
        pending = true;
        const auto kind = write ? asio::posix::stream_descriptor::wait_write
                                : asio::posix::stream_descriptor::wait_read;
        socket_.async_wait(kind, [self = shared_from_this(), write](asio::error_code ec) {
            self->Ready(write, ec);
        });
    }

    void Ready(bool write, asio::error_code ec) {
        (write ? write_pending_ : read_pending_) = false;
        if (ec || context_ == nullptr || !(write ? want_write_ : want_read_)) {
            return;
        }
        // The pending flag is already down, so a hook called from inside hiredis may arm the next
        // wait itself; the Arm below then finds it pending and returns.
        if (write) {
            redisAsyncHandleWrite(context_);
        } else {
            redisAsyncHandleRead(context_);
        }
        // The call may have freed the context (Detach ran) or changed what it waits for.
        if (context_ != nullptr && (write ? want_write_ : want_read_)) {
            Arm(write);
        }
    }

    redisAsyncContext* context_;  // hiredis owns it
    asio::posix::stream_descriptor socket_;
    bool want_read_ = false, want_write_ = false;
    bool read_pending_ = false, write_pending_ = false;
};

// hiredis hands the adapter back as a void*: a heap copy of the shared_ptr that cleanup frees.
Adapter& From(void* data) {
    return **static_cast<std::shared_ptr<Adapter>*>(data);
}

}  // namespace

void AttachToAsio(redisAsyncContext& context, const asio::any_io_executor& executor) {
    auto holder =
        std::make_unique<std::shared_ptr<Adapter>>(std::make_shared<Adapter>(context, executor));
    context.ev.addRead = [](void* data) { From(data).Want(false, true); };
    context.ev.delRead = [](void* data) { From(data).Want(false, false); };
    context.ev.addWrite = [](void* data) { From(data).Want(true, true); };
    context.ev.delWrite = [](void* data) { From(data).Want(true, false); };
    context.ev.cleanup = [](void* data) {
        std::unique_ptr<std::shared_ptr<Adapter>> owned(
            static_cast<std::shared_ptr<Adapter>*>(data));
        (*owned)->Detach();
    };
    context.ev.data = holder.release();  // hiredis keeps it until cleanup
}
