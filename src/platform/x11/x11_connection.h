#pragma once
// One xcb connection shared by the X11 services of the platform.

#include <QByteArray>
#include <QString>

#include <xcb/xcb.h>

#include <map>
#include <memory>

namespace kvc::platform::x11 {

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
};

template <typename T> struct FreeDeleter {
    void operator()(T* p) const { free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter<T>>;

} // namespace kvc::platform::x11
