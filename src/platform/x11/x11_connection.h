#pragma once
// One xcb connection shared by the X11 services of the platform.

#include <QByteArray>
#include <QString>

#include <xcb/xcb.h>

#include <QSocketNotifier>

#include <functional>
#include <map>
#include <memory>
#include <type_traits>

namespace kvc::platform::x11 {

template <typename T> struct FreeDeleter {
    void operator()(T* p) const { free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter<T>>;

class XConnection {
public:
    // Opens the display named by DISPLAY; null when it cannot be opened.
    static std::shared_ptr<XConnection> Open();
    ~XConnection();

    xcb_connection_t* c() const { return c_; }
    xcb_screen_t* screen() const { return screen_; }
    xcb_window_t root() const { return screen_->root; }
    xcb_atom_t atom(const char* name);
    bool hasShm() const { return hasShm_; }
    bool hasXFixes() const { return hasXFixes_; }
    bool hasRandr() const { return hasRandr_; }
    bool hasShape() const { return hasShape_; }
    bool hasXTest() const { return hasXTest_; }

    // The value of a window property as bytes (empty when absent).
    QByteArray property(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type, uint32_t maxLongs = 1024);
    // The bytes of a property reply; empty without one.
    static QByteArray PropertyValue(const xcb_get_property_reply_t* r);

    // Waits for the reply to `cookie`. An error (a window that vanished meanwhile, say) is
    // read and dropped here, so it never waits in the connection's queue; no reply then.
    template <typename ReplyFn, typename Cookie> auto reply(ReplyFn fn, Cookie cookie) {
        using T = std::remove_pointer_t<decltype(fn(c_, cookie, nullptr))>;
        xcb_generic_error_t* error = nullptr;
        Reply<T> r(fn(c_, cookie, &error));
        if (error) {
            ++errors_;
            free(error);
        }
        return r;
    }
    // Waits until the server has handled every request sent so far, then reads and drops what
    // those requests left queued (errors of requests sent without waiting for an answer).
    void sync();
    // Waits until the server has handled every request sent so far and keeps what is queued:
    // for a connection whose events are read (an overlay's input), where dropping them would
    // lose the user's keys and clicks.
    void roundTrip();
    // Reads and drops what is queued now, without waiting. The shared connection selects no
    // events, so all it can hold are errors of requests that were sent without an answer.
    void dropQueued();
    // Errors the server answered so far (read and dropped).
    int errorsSeen() const { return errors_; }
    // Calls `drain` on the user-interface thread whenever events may wait on this connection:
    // its socket became readable, or the event loop is about to sleep (a reply read meanwhile
    // can pull events into xcb's queue without the socket becoming readable again). Watching
    // stops when the returned object goes.
    // `drain` returns whether it handled any event.
    std::unique_ptr<QSocketNotifier> watchEvents(std::function<bool()> drain);

private:
    XConnection() = default;
    xcb_connection_t* c_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    std::map<QByteArray, xcb_atom_t> atoms_;
    bool hasShm_ = false;
    bool hasXFixes_ = false;
    bool hasRandr_ = false;
    bool hasShape_ = false;
    bool hasXTest_ = false;
    int errors_ = 0;
};

} // namespace kvc::platform::x11
