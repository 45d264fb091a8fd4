// The X11 backend of the platform seam.

#include "platform/local_instance_channel.h"
#include "platform/platform.h"
#include "platform/x11/virtual_keys.h"
#include "x11_connection.h"

#include <QAbstractEventDispatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <xcb/randr.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

#include <X11/keysym.h>

#include <pwd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace kvc::platform::x11 {
namespace {

using Conn = std::shared_ptr<XConnection>;

// ---------------------------------------------------------------- desktop

class XDesktop final : public Desktop {
public:
    explicit XDesktop(Conn x) : x_(std::move(x)) {}

    QRect virtualDesktop() const override {
        QRect all;
        for (const QRect& m : monitors())
            all = all.united(m);
        return all;
    }

    QVector<QRect> monitors() const override {
        QVector<QRect> out;
        if (x_->hasRandr()) {
            Reply<xcb_randr_get_monitors_reply_t> r(xcb_randr_get_monitors_reply(
                x_->c(), xcb_randr_get_monitors(x_->c(), x_->root(), 1), nullptr));
            if (r) {
                for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem;
                     xcb_randr_monitor_info_next(&it)) {
                    const QRect rect(it.data->x, it.data->y, it.data->width, it.data->height);
                    if (rect.isEmpty())
                        continue;
                    if (it.data->primary)
                        out.prepend(rect);
                    else
                        out.append(rect);
                }
            }
        }
        if (out.isEmpty())
            out.append(QRect(0, 0, x_->screen()->width_in_pixels, x_->screen()->height_in_pixels));
        return out;
    }

    int screenDpi() const override {
        // The desktop's font resolution when it publishes one, else the usual 96.
        const QByteArray resources =
            x_->property(x_->root(), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 16384);
        for (const QByteArray& line : resources.split('\n')) {
            if (line.startsWith("Xft.dpi:")) {
                bool ok = false;
                const double dpi = line.mid(8).trimmed().toDouble(&ok);
                if (ok && dpi >= 10 && dpi <= 5000)
                    return int(std::lround(dpi));
            }
        }
        return 96;
    }

private:
    Conn x_;
};

// ---------------------------------------------------------------- grab

struct ShmImage {
    int shmId = -1;
    void* address = nullptr;
    Conn x;
    xcb_shm_seg_t seg = 0;
};

void ReleaseShm(void* info) {
    auto* shm = static_cast<ShmImage*>(info);
    if (shm->seg)
        xcb_shm_detach(shm->x->c(), shm->seg);
    xcb_flush(shm->x->c());
    if (shm->address)
        shmdt(shm->address);
    delete shm;
}

class XGrabber final : public ScreenGrabber {
public:
    XGrabber(Conn x, const Desktop& desktop) : x_(std::move(x)), desktop_(desktop) {}

    QImage grab(const QRect& rect) override {
        if (rect.isEmpty())
            return {};
        const QRect rootRect(0, 0, x_->screen()->width_in_pixels, x_->screen()->height_in_pixels);
        const QRect inside = rect.intersected(rootRect);
        const QVector<QRect> monitors = desktop_.monitors();
        const bool coveredByMonitors = [&] {
            QRegion r(rect);
            for (const QRect& m : monitors)
                r -= m;
            return r.isEmpty();
        }();
        if (inside == rect && coveredByMonitors)
            return grabRoot(rect); // the common case: no copy beyond the server's own

        QImage out(rect.size(), QImage::Format_RGB32);
        out.fill(Qt::white);
        if (!inside.isEmpty()) {
            const QImage part = grabRoot(inside);
            if (part.isNull())
                return {};
            QRegion shown;
            for (const QRect& m : monitors)
                shown += m.intersected(inside);
            for (const QRect& r : shown) {
                for (int y = r.top(); y <= r.bottom(); ++y)
                    memcpy(out.scanLine(y - rect.top()) + 4 * (r.left() - rect.left()),
                           part.constScanLine(y - inside.top()) + 4 * (r.left() - inside.left()),
                           size_t(4 * r.width()));
            }
        }
        return out;
    }

private:
    bool rootIs32bpp() const {
        const xcb_setup_t* setup = xcb_get_setup(x_->c());
        for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
            if (it.data->depth == x_->screen()->root_depth)
                return it.data->bits_per_pixel == 32 && x_->screen()->root_depth >= 24;
        return false;
    }

    QImage grabRoot(const QRect& r) {
        if (!rootIs32bpp())
            return {};
        if (x_->hasShm() && !shmBroken_) {
            QImage img = grabShm(r);
            if (!img.isNull())
                return img;
            shmBroken_ = true; // e.g. a remote display: fall back for the rest of the run
        }
        return grabPlain(r);
    }

    QImage grabShm(const QRect& r) {
        const size_t bytes = size_t(r.width()) * size_t(r.height()) * 4;
        auto* shm = new ShmImage;
        shm->x = x_;
        shm->shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (shm->shmId < 0) {
            delete shm;
            return {};
        }
        shm->address = shmat(shm->shmId, nullptr, 0);
        shmctl(shm->shmId, IPC_RMID, nullptr); // freed once both sides have detached
        if (shm->address == reinterpret_cast<void*>(-1)) {
            shm->address = nullptr;
            ReleaseShm(shm);
            return {};
        }
        shm->seg = xcb_generate_id(x_->c());
        xcb_void_cookie_t attach =
            xcb_shm_attach_checked(x_->c(), shm->seg, uint32_t(shm->shmId), 0);
        if (xcb_generic_error_t* e = xcb_request_check(x_->c(), attach)) {
            free(e);
            shm->seg = 0;
            ReleaseShm(shm);
            return {};
        }
        Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
            x_->c(),
            xcb_shm_get_image(x_->c(), x_->root(), int16_t(r.x()), int16_t(r.y()),
                              uint16_t(r.width()), uint16_t(r.height()), ~0u,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, shm->seg, 0),
            nullptr));
        if (!reply) {
            ReleaseShm(shm);
            return {};
        }
        // The image shares the segment; it is released when the last copy of the image goes.
        QImage img(static_cast<uchar*>(shm->address), r.width(), r.height(), r.width() * 4,
                   QImage::Format_RGB32, ReleaseShm, shm);
        return img;
    }

    QImage grabPlain(const QRect& r) {
        Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
            x_->c(),
            xcb_get_image(x_->c(), XCB_IMAGE_FORMAT_Z_PIXMAP, x_->root(), int16_t(r.x()),
                          int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height()), ~0u),
            nullptr));
        if (!reply)
            return {};
        const int len = xcb_get_image_data_length(reply.get());
        if (len < r.width() * r.height() * 4)
            return {};
        QImage img(r.size(), QImage::Format_RGB32);
        const uint8_t* src = xcb_get_image_data(reply.get());
        for (int y = 0; y < r.height(); ++y)
            memcpy(img.scanLine(y), src + size_t(y) * r.width() * 4, size_t(r.width()) * 4);
        return img;
    }

    Conn x_;
    const Desktop& desktop_;
    bool shmBroken_ = false;
};

// ---------------------------------------------------------------- cursor

class XCursor final : public Cursor {
public:
    explicit XCursor(Conn x) : x_(std::move(x)) {}

    QPoint position() const override {
        Reply<xcb_query_pointer_reply_t> r(
            xcb_query_pointer_reply(x_->c(), xcb_query_pointer(x_->c(), x_->root()), nullptr));
        return r ? QPoint(r->root_x, r->root_y) : QPoint();
    }

    void setPosition(const QPoint& p) override {
        xcb_warp_pointer(x_->c(), XCB_NONE, x_->root(), 0, 0, 0, 0, int16_t(p.x()), int16_t(p.y()));
        xcb_flush(x_->c());
    }

    std::optional<CursorImage> image() const override {
        if (!x_->hasXFixes())
            return std::nullopt;
        Reply<xcb_xfixes_get_cursor_image_reply_t> r(xcb_xfixes_get_cursor_image_reply(
            x_->c(), xcb_xfixes_get_cursor_image(x_->c()), nullptr));
        if (!r || r->width == 0 || r->height == 0)
            return std::nullopt;
        const uint32_t* px = xcb_xfixes_get_cursor_image_cursor_image(r.get());
        const int count = xcb_xfixes_get_cursor_image_cursor_image_length(r.get());
        if (count < int(r->width) * int(r->height))
            return std::nullopt;
        CursorImage out;
        out.image = QImage(r->width, r->height, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < r->height; ++y)
            memcpy(out.image.scanLine(y), px + size_t(y) * r->width, size_t(r->width) * 4);
        out.hotspot = QPoint(r->xhot, r->yhot);
        return out;
    }

    bool visible() const override {
        const auto img = image();
        if (!img)
            return false;
        for (int y = 0; y < img->image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(img->image.constScanLine(y));
            for (int x = 0; x < img->image.width(); ++x)
                if (qAlpha(row[x]) != 0)
                    return true;
        }
        return false;
    }

private:
    Conn x_;
};

// ---------------------------------------------------------------- windows

class XWindows final : public Windows {
public:
    explicit XWindows(Conn x) : x_(std::move(x)) {}

    WindowId foregroundWindow() const override {
        const QByteArray active =
            x_->property(x_->root(), x_->atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 1);
        if (active.size() >= 4) {
            const xcb_window_t w = *reinterpret_cast<const uint32_t*>(active.constData());
            if (w != XCB_NONE)
                return w;
        }
        Reply<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(x_->c(), xcb_get_input_focus(x_->c()), nullptr));
        if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
            return kNoWindow;
        return focus->focus;
    }

    QVector<WindowInfo> snapshot() const override {
        QVector<WindowInfo> out;
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(x_->c(), xcb_query_tree(x_->c(), x_->root()), nullptr));
        if (!tree)
            return out;
        const xcb_window_t* kids = xcb_query_tree_children(tree.get());
        const int n = xcb_query_tree_children_length(tree.get());
        // The server lists children bottom-up; the snapshot wants the topmost first.
        for (int i = n - 1; i >= 0; --i)
            collect(kids[i], kNoWindow, out);
        return out;
    }

    std::optional<WindowInfo> info(WindowId id) const override {
        if (id == kNoWindow)
            return std::nullopt;
        WindowInfo w;
        if (!describe(xcb_window_t(id), w))
            return std::nullopt;
        return w;
    }

    bool activate(WindowId id) override {
        if (id == kNoWindow)
            return false;
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = xcb_window_t(id);
        ev.type = x_->atom("_NET_ACTIVE_WINDOW");
        ev.data.data32[0] = 2; // from a pager-like source: the window manager obeys it
        ev.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(x_->c(), 0, x_->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
        const uint32_t above[] = {XCB_STACK_MODE_ABOVE};
        xcb_configure_window(x_->c(), xcb_window_t(id), XCB_CONFIG_WINDOW_STACK_MODE, above);
        xcb_set_input_focus(x_->c(), XCB_INPUT_FOCUS_PARENT, xcb_window_t(id), XCB_CURRENT_TIME);
        xcb_aux_sync();
        return foregroundWindow() == id;
    }

    void keepOffTaskbar(WindowId id) override {
        if (id == kNoWindow)
            return;
        const xcb_atom_t state = x_->atom("_NET_WM_STATE");
        const xcb_atom_t skip[] = {x_->atom("_NET_WM_STATE_SKIP_TASKBAR"),
                                   x_->atom("_NET_WM_STATE_SKIP_PAGER")};
        // Before the window is mapped the window manager reads the property; afterwards it
        // only listens to requests. Both are sent; the toolkit keeps atoms it does not manage.
        QByteArray current = x_->property(xcb_window_t(id), state, XCB_ATOM_ATOM, 64);
        std::vector<uint32_t> atoms(reinterpret_cast<const uint32_t*>(current.constData()),
                                    reinterpret_cast<const uint32_t*>(current.constData()) +
                                        current.size() / 4);
        for (xcb_atom_t a : skip)
            if (std::find(atoms.begin(), atoms.end(), a) == atoms.end())
                atoms.push_back(a);
        xcb_change_property(x_->c(), XCB_PROP_MODE_REPLACE, xcb_window_t(id), state, XCB_ATOM_ATOM,
                            32, uint32_t(atoms.size()), atoms.data());
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = xcb_window_t(id);
        ev.type = state;
        ev.data.data32[0] = 1; // add
        ev.data.data32[1] = skip[0];
        ev.data.data32[2] = skip[1];
        ev.data.data32[3] = 1;
        xcb_send_event(x_->c(), 0, x_->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
        xcb_flush(x_->c());
    }

private:
    void xcb_aux_sync() const {
        free(xcb_get_input_focus_reply(x_->c(), xcb_get_input_focus(x_->c()), nullptr));
    }

    bool describe(xcb_window_t w, WindowInfo& info) const {
        auto geoC = xcb_get_geometry(x_->c(), w);
        auto attrC = xcb_get_window_attributes(x_->c(), w);
        auto transC = xcb_translate_coordinates(x_->c(), w, x_->root(), 0, 0);
        Reply<xcb_get_geometry_reply_t> geo(xcb_get_geometry_reply(x_->c(), geoC, nullptr));
        Reply<xcb_get_window_attributes_reply_t> attr(
            xcb_get_window_attributes_reply(x_->c(), attrC, nullptr));
        Reply<xcb_translate_coordinates_reply_t> trans(
            xcb_translate_coordinates_reply(x_->c(), transC, nullptr));
        if (!geo || !attr || !trans)
            return false;
        info.id = w;
        info.rect = QRect(trans->dst_x, trans->dst_y, geo->width, geo->height);
        info.viewable = attr->map_state == XCB_MAP_STATE_VIEWABLE &&
                        attr->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
        if (x_->hasShape()) {
            Reply<xcb_shape_get_rectangles_reply_t> shape(xcb_shape_get_rectangles_reply(
                x_->c(), xcb_shape_get_rectangles(x_->c(), w, XCB_SHAPE_SK_BOUNDING), nullptr));
            if (shape) {
                QRegion region;
                const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(shape.get());
                const int count = xcb_shape_get_rectangles_rectangles_length(shape.get());
                for (int i = 0; i < count; ++i)
                    region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
                // A shape equal to the whole window is no shape at all.
                if (region != QRegion(0, 0, geo->width, geo->height))
                    info.shape = region;
            }
        }
        const QByteArray name =
            x_->property(w, x_->atom("_NET_WM_NAME"), x_->atom("UTF8_STRING"), 256);
        info.title = QString::fromUtf8(name);
        const QByteArray extents =
            x_->property(w, x_->atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4);
        if (extents.size() >= 16) {
            const auto* e = reinterpret_cast<const uint32_t*>(extents.constData());
            info.frame = QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
        }
        const QByteArray state = x_->property(w, x_->atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32);
        const auto* atoms = reinterpret_cast<const uint32_t*>(state.constData());
        const xcb_atom_t maxV = x_->atom("_NET_WM_STATE_MAXIMIZED_VERT");
        for (qsizetype i = 0; i < state.size() / 4; ++i)
            if (atoms[i] == maxV)
                info.maximized = true;
        return true;
    }

    bool isClient(xcb_window_t w) const {
        return !x_->property(w, x_->atom("WM_STATE"), x_->atom("WM_STATE"), 2).isEmpty();
    }

    void collect(xcb_window_t w, WindowId parent, QVector<WindowInfo>& out) const {
        WindowInfo info;
        if (!describe(w, info))
            return;
        info.parent = parent;
        info.topLevel = parent == kNoWindow;
        const qsizetype self = out.size();
        out.append(info);
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(x_->c(), xcb_query_tree(x_->c(), w), nullptr));
        if (!tree)
            return;
        const xcb_window_t* kids = xcb_query_tree_children(tree.get());
        const int n = xcb_query_tree_children_length(tree.get());
        for (int i = n - 1; i >= 0; --i) {
            if (info.topLevel && out[self].client == kNoWindow && isClient(kids[i]))
                out[self].client = kids[i];
            collect(kids[i], w, out);
        }
    }

    Conn x_;
};

// ---------------------------------------------------------------- input

class XInput final : public Input {
public:
    explicit XInput(Conn x) : x_(std::move(x)) {}

    void movePointer(const QPoint& p) override { fake(XCB_MOTION_NOTIFY, 0, p.x(), p.y()); }
    void button(MouseButton b, bool press) override {
        const uint8_t detail = b == MouseButton::Left ? 1 : b == MouseButton::Middle ? 2 : 3;
        fake(press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, detail, 0, 0);
    }
    void wheel(int notches) override {
        const uint8_t detail = notches > 0 ? 4 : 5;
        for (int i = 0; i < std::abs(notches); ++i) {
            fake(XCB_BUTTON_PRESS, detail, 0, 0);
            fake(XCB_BUTTON_RELEASE, detail, 0, 0);
        }
    }
    void key(quint32 keysym, bool press) override {
        // The mapping is read for each key: this connection does not follow layout changes.
        std::unique_ptr<xcb_key_symbols_t, void (*)(xcb_key_symbols_t*)> symbols(
            xcb_key_symbols_alloc(x_->c()), xcb_key_symbols_free);
        if (!symbols)
            return;
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols.get(), keysym);
        if (!codes)
            return;
        const xcb_keycode_t code = codes[0];
        free(codes);
        if (code != XCB_NO_SYMBOL)
            fake(press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, 0, 0);
    }

private:
    void fake(uint8_t type, uint8_t detail, int x, int y) {
        if (!x_->hasXTest())
            return;
        xcb_test_fake_input(x_->c(), type, detail, XCB_CURRENT_TIME, x_->root(), int16_t(x),
                            int16_t(y), 0);
        xcb_flush(x_->c());
    }

    Conn x_;
};

// ---------------------------------------------------------------- hotkeys

class XHotkeys final : public Hotkeys {
public:
    explicit XHotkeys(Conn x) : x_(std::move(x)), symbols_(xcb_key_symbols_alloc(x_->c())) {
        notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(x_->c()),
                                                      QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                         [this] { drainEvents(); });
        // A reply read on this connection can pull key events into xcb's queue without the
        // socket becoming readable again; look there too before the event loop sleeps.
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, notifier_.get(),
                             [this] { drainEvents(); });
    }
    ~XHotkeys() override {
        for (const auto& [id, grab] : grabs_)
            ungrab(grab);
        if (symbols_)
            xcb_key_symbols_free(symbols_);
    }

    bool registerHotkey(int id, quint32 modifiers, quint32 virtualKey) override {
        unregisterHotkey(id);
        const quint32 keysym = KeysymForVirtualKey(virtualKey);
        if (keysym == 0 || !symbols_)
            return false;
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, keysym);
        if (!codes)
            return false;
        Grab grab{codes[0], XModifiers(modifiers)};
        free(codes);
        if (grab.keycode == XCB_NO_SYMBOL)
            return false;
        // Grab every combination of the lock modifiers, so Caps Lock or Num Lock being on does
        // not hide the hotkey. Any refusal means another program holds the combination.
        bool ok = true;
        for (uint16_t extra : lockVariants()) {
            xcb_void_cookie_t ck =
                xcb_grab_key_checked(x_->c(), 1, x_->root(), uint16_t(grab.modifiers | extra),
                                     grab.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t* e = xcb_request_check(x_->c(), ck)) {
                free(e);
                ok = false;
            }
        }
        if (!ok) {
            ungrab(grab);
            return false;
        }
        grabs_[id] = grab;
        requested_[id] = {modifiers, virtualKey};
        QTimer::singleShot(0, notifier_.get(), [this] { drainEvents(); });
        return true;
    }

    void unregisterHotkey(int id) override {
        requested_.erase(id);
        if (auto it = grabs_.find(id); it != grabs_.end()) {
            ungrab(it->second);
            grabs_.erase(it);
        }
    }

    void setHandler(std::function<void(int)> handler) override { handler_ = std::move(handler); }

private:
    struct Grab {
        xcb_keycode_t keycode;
        uint16_t modifiers;
    };

    static uint16_t XModifiers(quint32 m) {
        uint16_t out = 0;
        if (m & ModAlt)
            out |= XCB_MOD_MASK_1;
        if (m & ModControl)
            out |= XCB_MOD_MASK_CONTROL;
        if (m & ModShift)
            out |= XCB_MOD_MASK_SHIFT;
        if (m & ModWin)
            out |= XCB_MOD_MASK_4;
        return out;
    }

    static std::array<uint16_t, 4> lockVariants() {
        return {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
    }

    void ungrab(const Grab& g) {
        for (uint16_t extra : lockVariants())
            xcb_ungrab_key(x_->c(), g.keycode, x_->root(), uint16_t(g.modifiers | extra));
        // Wait until the server has done it, so the key is free for others at once.
        free(xcb_get_input_focus_reply(x_->c(), xcb_get_input_focus(x_->c()), nullptr));
        if (notifier_)
            QTimer::singleShot(0, notifier_.get(), [this] { drainEvents(); });
    }

    void regrabAll() {
        const auto wanted = requested_;
        for (const auto& [id, combo] : wanted)
            registerHotkey(id, combo.first, combo.second);
    }

    void drainEvents() {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(x_->c())) {
            const uint8_t type = ev->response_type & 0x7F;
            if (type == XCB_MAPPING_NOTIFY) {
                // The keyboard layout changed: key codes may have moved, so grab afresh.
                xcb_refresh_keyboard_mapping(symbols_,
                                             reinterpret_cast<xcb_mapping_notify_event_t*>(ev));
                regrabAll();
            } else if (type == XCB_KEY_PRESS) {
                const auto* kp = reinterpret_cast<xcb_key_press_event_t*>(ev);
                const uint16_t mods = kp->state & ~(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2) & 0xFF;
                std::vector<int> hits;
                for (const auto& [id, grab] : grabs_)
                    if (grab.keycode == kp->detail && grab.modifiers == mods)
                        hits.push_back(id);
                for (int id : hits) // the handler may change the grabs
                    if (handler_)
                        handler_(id);
            }
            free(ev);
        }
    }

    Conn x_;
    xcb_key_symbols_t* symbols_;
    std::map<int, Grab> grabs_;
    std::map<int, std::pair<quint32, quint32>> requested_;
    std::function<void(int)> handler_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// ---------------------------------------------------------------- keyboard grab

class XKeyboardGrab final : public KeyboardGrab {
public:
    bool grab() override {
        window_ = QGuiApplication::focusWindow();
        return window_ && window_->setKeyboardGrabEnabled(true);
    }
    void release() override {
        if (window_)
            window_->setKeyboardGrabEnabled(false);
        window_ = nullptr;
    }

private:
    QWindow* window_ = nullptr;
};

// ---------------------------------------------------------------- shell

QString DesktopEntryQuote(const QString& arg) {
    // Quoting rules of desktop entries: reserved characters force double quotes, inside
    // which ", `, $ and \ are escaped.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needs = arg.isEmpty();
    for (const QChar c : arg)
        needs = needs || reserved.contains(c);
    QString escaped = arg;
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    if (!needs)
        return escaped;
    QString out = QStringLiteral("\"");
    for (const QChar c : escaped) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

QString DesktopEntryValue(QString v) {
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return v;
}

class XShell final : public Shell {
public:
    bool openFolder(const QString& path) override {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    bool openDocument(const QString& path) override {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    bool createShortcut(const QString& target, const QString& linkFile,
                        const QStringList& arguments, const QString& description) override {
        QStringList exec{DesktopEntryQuote(target)};
        for (const QString& a : arguments)
            exec << DesktopEntryQuote(a);
        const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\n"
                                            "Exec=%2\nPath=%3\nTerminal=false\n")
                                 .arg(DesktopEntryValue(description), exec.join(QLatin1Char(' ')),
                                      DesktopEntryValue(QFileInfo(target).absolutePath()));
        QDir().mkpath(QFileInfo(linkFile).absolutePath());
        QFile f(linkFile);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        f.write(text.toUtf8());
        f.close();
        return QFileInfo::exists(linkFile);
    }
    bool sendMail(const MailMessage& m) override {
        QStringList args;
        if (!m.subject.isEmpty())
            args << QStringLiteral("--subject") << m.subject;
        if (!m.body.isEmpty())
            args << QStringLiteral("--body") << m.body;
        for (const QString& a : m.attachments)
            args << QStringLiteral("--attach") << a;
        for (const QString& to : m.to) {
            if (to.startsWith(QLatin1Char('-')))
                return false; // never let a recipient be read as an option
            args << to;
        }
        return QProcess::startDetached(QStringLiteral("xdg-email"), args);
    }
    QString computerName() const override { return QSysInfo::machineHostName(); }
    QString userName() const override {
        if (const passwd* pw = getpwuid(getuid()))
            return QString::fromLocal8Bit(pw->pw_name);
        return QString::fromLocal8Bit(qgetenv("USER"));
    }
};

} // namespace
} // namespace kvc::platform::x11

namespace kvc::platform {

std::unique_ptr<Platform> CreateNativePlatform() {
    using namespace x11;
    auto x = XConnection::Open();
    if (!x)
        return nullptr;
    auto p = std::make_unique<Platform>();
    p->desktop = std::make_unique<XDesktop>(x);
    p->grabber = std::make_unique<XGrabber>(x, *p->desktop);
    p->cursor = std::make_unique<XCursor>(x);
    p->windows = std::make_unique<XWindows>(x);
    p->input = std::make_unique<XInput>(x);
    // Hotkeys listen on a connection of their own, so the replies other services wait for
    // never hold their key events back.
    if (auto keys = XConnection::Open())
        p->hotkeys = std::make_unique<XHotkeys>(keys);
    else
        p->hotkeys = std::make_unique<XHotkeys>(x);
    p->keyboardGrab = std::make_unique<XKeyboardGrab>();
    const QString folder = InstanceChannelFolder();
    p->instance = CreateLocalInstanceChannel(
        folder, InstanceChannelName(QString::fromLocal8Bit(qgetenv("DISPLAY"))));
    p->shell = std::make_unique<XShell>();
    p->documents = std::make_unique<Documents>();
    return p;
}

} // namespace kvc::platform
