// The clipboard of a process with no window, through the compositor's data control: the
// picture is offered until another program takes the clipboard.
#include "wayland_services.h"

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kvc::platform::wayland {
namespace {

class DataControlKeeper final : public ClipboardKeeper {
public:
    explicit DataControlKeeper(Conn c) : c_(std::move(c)) {}
    // The device is released after the source it was showing. The flush sends both destroy
    // requests at once, since no further dispatch may follow.
    ~DataControlKeeper() override {
        if (source_)
            zwlr_data_control_source_v1_destroy(source_);
        if (device_)
            zwlr_data_control_device_v1_destroy(device_);
        wl_display_flush(c_->display());
    }
    DataControlKeeper(const DataControlKeeper&) = delete;
    DataControlKeeper& operator=(const DataControlKeeper&) = delete;

    // The data and the type are kept so that send can serve them to any number of later readers.
    // The round trip waits until the compositor has processed set_selection. The call returns
    // false if the connection fails or if the selection was cancelled within that round trip.
    bool hold(const QByteArray& data, const QString& mimeType) override {
        data_ = data;
        mimeType_ = mimeType.toUtf8();
        source_ = zwlr_data_control_manager_v1_create_data_source(c_->dataControl());
        // The listener is static and shared by every keeper; the `this` given with it tells them
        // apart. Its entries must follow the protocol's event order, send and then cancelled.
        static const zwlr_data_control_source_v1_listener listener = {
            &DataControlKeeper::send, [](void* d, zwlr_data_control_source_v1*) {
                static_cast<DataControlKeeper*>(d)->replaced_ = true;
            }};
        zwlr_data_control_source_v1_add_listener(source_, &listener, this);
        zwlr_data_control_source_v1_offer(source_, mimeType_.constData());
        device_ = zwlr_data_control_manager_v1_get_data_device(c_->dataControl(), c_->seat());
        zwlr_data_control_device_v1_set_selection(device_, source_);
        return wl_display_roundtrip(c_->display()) >= 0 && !replaced_;
    }

    void serveUntilReplaced() override {
        // dispatch blocks until events arrive. The loop ends when cancelled sets replaced_ or when
        // dispatch returns -1 because the connection has failed.
        while (!replaced_ && wl_display_dispatch(c_->display()) >= 0) {
        }
    }

private:
    static void send(void* data, zwlr_data_control_source_v1*, const char* mimeType, int32_t fd) {
        auto* self = static_cast<DataControlKeeper*>(data);
        // A request for any other type gets nothing written; the descriptor is only closed.
        if (self->mimeType_ == mimeType) {
            // The reader's end may be slow: written whole, the pipe blocking.
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            qsizetype done = 0;
            // Partial writes advance `done`. For example, 100000 bytes might go out as 65536 and
            // then 34464. EINTR retries the write, and any other error or a zero write stops it.
            while (done < self->data_.size()) {
                const ssize_t n =
                    write(fd, self->data_.constData() + done, size_t(self->data_.size() - done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                done += n;
            }
        }
        // The descriptor belongs to this process and is always closed here. Closing it gives the
        // reader its end of data.
        close(fd);
    }

    Conn c_;
    QByteArray data_;
    QByteArray mimeType_;
    zwlr_data_control_source_v1* source_ = nullptr;
    zwlr_data_control_device_v1* device_ = nullptr;
    // Set only by the cancelled event, once another client has taken the selection.
    bool replaced_ = false;
};

} // namespace

std::unique_ptr<ClipboardKeeper> CreateDataControlKeeper(Conn c) {
    return std::make_unique<DataControlKeeper>(std::move(c));
}

} // namespace kvc::platform::wayland
