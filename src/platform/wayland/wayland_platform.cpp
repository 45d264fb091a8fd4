#include "wayland_platform.h"

#include "input_protocol.h"
#include "portal_screenshot.h"
#include "portal_shortcuts.h"
#include "screencopy_protocol.h"

#include "platform/desktop_shell.h"
#include "platform/local_instance_channel.h"
#include "platform/picture_memory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPainter>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace kvc::platform::wayland {
namespace {

struct Output {
    wl_output* proxy = nullptr;
    wl_proxy* layout = nullptr; // its xdg output, where the compositor offers them
    QPoint position;            // in the compositor's layout
    QSize logicalSize;          // in the layout; the pixels divided by the scale
    QSize pixels;               // of the current mode
    int scale = 1;
};

// The connection and the globals the backend uses, shared by its services.
class Connection {
public:
    ~Connection() {
        for (Output* o : outputs_) {
            if (o->layout)
                DestroyXdgOutput(o->layout);
            wl_output_destroy(o->proxy);
            delete o;
        }
        if (xdgOutputs_)
            wl_proxy_marshal_flags(xdgOutputs_, 0, nullptr, wl_proxy_get_version(xdgOutputs_),
                                   WL_MARSHAL_FLAG_DESTROY);
        if (screencopy_)
            DestroyManager(screencopy_);
        for (wl_proxy* manager : {pointerManager_, keyboardManager_, dataControl_})
            if (manager)
                wl_proxy_destroy(manager);
        if (seat_)
            wl_seat_destroy(seat_);
        if (shm_)
            wl_shm_destroy(shm_);
        if (registry_)
            wl_registry_destroy(registry_);
        if (display_)
            wl_display_disconnect(display_);
    }

    bool open() {
        display_ = wl_display_connect(nullptr);
        if (!display_)
            return false;
        registry_ = wl_display_get_registry(display_);
        static const wl_registry_listener listener = {&Connection::global,
                                                      [](void*, wl_registry*, uint32_t) {}};
        wl_registry_add_listener(registry_, &listener, this);
        // The globals, then the outputs' geometry and modes.
        if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0 || !shm_ ||
            outputs_.empty())
            return false;
        for (Output* o : outputs_)
            if (o->scale > 0 && !o->pixels.isEmpty())
                o->logicalSize = o->pixels / o->scale;
        // The exact place and size of each output in the layout (fractional scales, rotated
        // outputs) come from its xdg output.
        if (xdgOutputs_) {
            static const XdgOutputListener listener = {
                [](void* d, wl_proxy*, int32_t x, int32_t y) {
                    static_cast<Output*>(d)->position = QPoint(x, y);
                },
                [](void* d, wl_proxy*, int32_t w, int32_t h) {
                    static_cast<Output*>(d)->logicalSize = QSize(w, h);
                },
                [](void*, wl_proxy*) {}, [](void*, wl_proxy*, const char*) {},
                [](void*, wl_proxy*, const char*) {}};
            for (Output* o : outputs_) {
                o->layout = GetXdgOutput(xdgOutputs_, o->proxy);
                wl_proxy_add_listener(
                    o->layout,
                    reinterpret_cast<void (**)(void)>(const_cast<XdgOutputListener*>(&listener)),
                    o);
            }
            if (wl_display_roundtrip(display_) < 0)
                return false;
        }
        for (const Output* o : outputs_)
            scale_ = std::max(scale_, o->scale);
        return true;
    }
    // The layout's scale in this program's screen coordinates: that of the densest output, so
    // that its pixels are the picture's pixels one for one.
    int scale() const { return scale_; }
    // Waits until the compositor has taken in every request sent so far.
    void sync() const { wl_display_roundtrip(display_); }

    wl_display* display() const { return display_; }
    wl_shm* shm() const { return shm_; }
    wl_proxy* screencopy() const { return screencopy_; }
    wl_seat* seat() const { return seat_; }
    wl_proxy* pointerManager() const { return pointerManager_; }
    wl_proxy* keyboardManager() const { return keyboardManager_; }
    wl_proxy* dataControl() const { return dataControl_; }
    const std::vector<Output*>& outputs() const { return outputs_; }

private:
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version) {
        auto* self = static_cast<Connection*>(data);
        if (std::strcmp(interface, wl_shm_interface.name) == 0) {
            self->shm_ =
                static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        } else if (std::strcmp(interface, kScreencopyManagerInterface.name) == 0) {
            self->screencopy_ = static_cast<wl_proxy*>(
                wl_registry_bind(registry, name, &kScreencopyManagerInterface, 1));
        } else if (std::strcmp(interface, kXdgOutputManagerInterface.name) == 0) {
            self->xdgOutputs_ = static_cast<wl_proxy*>(wl_registry_bind(
                registry, name, &kXdgOutputManagerInterface, std::min(version, 2u)));
        } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->seat_) {
            self->seat_ =
                static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (std::strcmp(interface, kVirtualPointerManagerInterface.name) == 0) {
            self->pointerManager_ = static_cast<wl_proxy*>(
                wl_registry_bind(registry, name, &kVirtualPointerManagerInterface, 1));
        } else if (std::strcmp(interface, kVirtualKeyboardManagerInterface.name) == 0) {
            self->keyboardManager_ = static_cast<wl_proxy*>(
                wl_registry_bind(registry, name, &kVirtualKeyboardManagerInterface, 1));
        } else if (std::strcmp(interface, kDataControlManagerInterface.name) == 0) {
            self->dataControl_ = static_cast<wl_proxy*>(
                wl_registry_bind(registry, name, &kDataControlManagerInterface, 1));
        } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
            auto* o = new Output;
            o->proxy = static_cast<wl_output*>(
                wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 2u)));
            static const wl_output_listener listener = {
                [](void* d, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                   const char*, const char*,
                   int32_t) { static_cast<Output*>(d)->position = QPoint(x, y); },
                [](void* d, wl_output*, uint32_t flags, int32_t w, int32_t h, int32_t) {
                    if (flags & WL_OUTPUT_MODE_CURRENT)
                        static_cast<Output*>(d)->pixels = QSize(w, h);
                },
                [](void*, wl_output*) {},
                [](void* d, wl_output*, int32_t factor) {
                    static_cast<Output*>(d)->scale = std::max(1, int(factor));
                },
                nullptr,
                nullptr};
            wl_output_add_listener(o->proxy, &listener, o);
            self->outputs_.push_back(o);
        }
    }

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_proxy* screencopy_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_proxy* pointerManager_ = nullptr;
    wl_proxy* keyboardManager_ = nullptr;
    wl_proxy* dataControl_ = nullptr;
    wl_proxy* xdgOutputs_ = nullptr;
    std::vector<Output*> outputs_;
    int scale_ = 1;
};

// Screen coordinates are the compositor's layout times the densest output's scale: an output
// of that scale shows its own pixels one for one, one of a lower scale is enlarged to the same
// density.
QRect ToScreen(const QRect& layout, int scale) {
    return QRect(layout.topLeft() * scale, layout.size() * scale);
}

QRect OutputRect(const Output& o, int scale) {
    return ToScreen(QRect(o.position, o.logicalSize), scale);
}

// A picture of `rect` (screen coordinates), white where no source covers it, with each source
// picture drawn at its place; `source(i)` gives the picture placed at `places[i]`, asked only
// where it shows. Null when a source that shows is null.
QImage Composed(const QRect& rect, const QVector<QRect>& places,
                const std::function<QImage(int)>& source) {
    QImage out(rect.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (int i = 0; i < places.size(); ++i) {
        const QRect part = places[i].intersected(rect);
        if (part.isEmpty())
            continue;
        const QImage shown = source(i);
        if (shown.isNull())
            return {};
        p.drawImage(part.topLeft() - rect.topLeft(), shown, part.translated(-places[i].topLeft()));
    }
    return out;
}

class WaylandDesktop final : public Desktop {
public:
    explicit WaylandDesktop(std::shared_ptr<Connection> c) : c_(std::move(c)) {}
    QRect virtualDesktop() const override {
        QRect all;
        for (const Output* o : c_->outputs())
            all |= OutputRect(*o, c_->scale());
        return all;
    }
    QVector<QRect> monitors() const override {
        QVector<QRect> rects;
        for (const Output* o : c_->outputs())
            rects << OutputRect(*o, c_->scale());
        return rects;
    }
    int screenDpi() const override { return 96; }
    bool placesWindowsItself() const override { return true; }
    // Without a cursor plane of its own, the compositor draws the pointer into the output.
    bool grabsMayShowPointer() const override { return true; }

private:
    std::shared_ptr<Connection> c_;
};

// One frame of one output copied into shared memory.
class FrameCopy {
public:
    FrameCopy(Connection& c, const Output& output)
        : c_(c), frame_(CaptureOutput(c.screencopy(), output.proxy, false)) {
        static const ScreencopyFrameListener listener = {
            &FrameCopy::onBuffer,
            [](void* d, wl_proxy*, uint32_t flags) {
                static_cast<FrameCopy*>(d)->yInvert_ = flags & kFrameYInvert;
            },
            [](void* d, wl_proxy*, uint32_t, uint32_t, uint32_t) {
                static_cast<FrameCopy*>(d)->state_ = State::Ready;
            },
            [](void* d, wl_proxy*) { static_cast<FrameCopy*>(d)->state_ = State::Failed; },
            nullptr,
            nullptr,
            nullptr};
        wl_proxy_add_listener(
            frame_,
            reinterpret_cast<void (**)(void)>(const_cast<ScreencopyFrameListener*>(&listener)),
            this);
    }
    ~FrameCopy() {
        if (buffer_)
            wl_buffer_destroy(buffer_);
        if (pixels_)
            munmap(pixels_, bytes_);
        DestroyFrame(frame_);
    }

    // The output's picture; null when the compositor could not give it.
    QImage take() {
        while (state_ == State::Waiting)
            if (wl_display_dispatch(c_.display()) < 0)
                return {};
        if (state_ != State::Ready || !pixels_)
            return {};
        QImage shown(static_cast<const uchar*>(pixels_), int(width_), int(height_), int(stride_),
                     format_ == WL_SHM_FORMAT_ARGB8888 || format_ == WL_SHM_FORMAT_XRGB8888
                         ? QImage::Format_RGB32
                         : QImage::Format_Invalid);
        if (shown.isNull())
            return {};
        QImage out(shown.size(), QImage::Format_RGB32);
        if (out.isNull())
            return {};
        CopyRowsOpaque(shown.constBits(), size_t(shown.bytesPerLine()), shown.width(),
                       shown.height(), out.bits(), size_t(out.bytesPerLine()));
        return yInvert_ ? out.mirrored(false, true) : out;
    }

private:
    enum class State { Waiting, Ready, Failed };

    static void onBuffer(void* data, wl_proxy* frame, uint32_t format, uint32_t width,
                         uint32_t height, uint32_t stride) {
        auto* self = static_cast<FrameCopy*>(data);
        self->format_ = format;
        self->width_ = width;
        self->height_ = height;
        self->stride_ = stride;
        self->bytes_ = size_t(stride) * height;
        const int fd = memfd_create("kvc-screencopy", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, off_t(self->bytes_)) < 0) {
            if (fd >= 0)
                close(fd);
            self->state_ = State::Failed;
            return;
        }
        void* pixels = mmap(nullptr, self->bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (pixels == MAP_FAILED) {
            close(fd);
            self->state_ = State::Failed;
            return;
        }
        self->pixels_ = pixels;
        wl_shm_pool* pool = wl_shm_create_pool(self->c_.shm(), fd, int32_t(self->bytes_));
        self->buffer_ = wl_shm_pool_create_buffer(pool, 0, int32_t(width), int32_t(height),
                                                  int32_t(stride), format);
        wl_shm_pool_destroy(pool);
        close(fd);
        CopyFrame(frame, self->buffer_);
    }

    Connection& c_;
    wl_proxy* frame_;
    State state_ = State::Waiting;
    uint32_t format_ = 0, width_ = 0, height_ = 0, stride_ = 0;
    size_t bytes_ = 0;
    void* pixels_ = nullptr;
    wl_buffer* buffer_ = nullptr;
    bool yInvert_ = false;
};

class WaylandGrabber final : public ScreenGrabber {
public:
    explicit WaylandGrabber(std::shared_ptr<Connection> c) : c_(std::move(c)) {}
    QImage grab(const QRect& rect) override {
        if (rect.isEmpty())
            return {};
        // The usual case, one whole output at the layout's density: its frame is the picture.
        for (const Output* o : c_->outputs())
            if (OutputRect(*o, c_->scale()) == rect && o->pixels == rect.size())
                return FrameCopy(*c_, *o).take();
        QVector<QRect> places;
        for (const Output* o : c_->outputs())
            places << OutputRect(*o, c_->scale());
        return Composed(rect, places, [&](int i) {
            return AtDensity(FrameCopy(*c_, *c_->outputs()[size_t(i)]).take(), places[i].size());
        });
    }
    QImage grabMonitor(const QRect& monitor) override {
        for (const Output* o : c_->outputs())
            if (OutputRect(*o, c_->scale()) == monitor)
                return FrameCopy(*c_, *o).take();
        return grab(monitor);
    }

private:
    // An output's frame at the size it takes in screen coordinates: as it is at the layout's
    // density, each pixel repeated for a whole-number ratio, smoothly scaled otherwise.
    static QImage AtDensity(const QImage& frame, const QSize& size) {
        if (frame.isNull() || frame.size() == size)
            return frame;
        const bool whole = size.width() % frame.width() == 0 &&
                           size.height() % frame.height() == 0 &&
                           size.width() / frame.width() == size.height() / frame.height();
        return frame.scaled(size, Qt::IgnoreAspectRatio,
                            whole ? Qt::FastTransformation : Qt::SmoothTransformation);
    }

    std::shared_ptr<Connection> c_;
};

// The screen through the desktop portal, for a compositor without screen copy: the portal's
// picture is the whole layout at its densest output's scale, as this program's screen
// coordinates are.
class PortalGrabber final : public ScreenGrabber {
public:
    explicit PortalGrabber(QRect desktop) : desktop_(desktop) {}
    QImage grab(const QRect& rect) override {
        if (rect.isEmpty())
            return {};
        QString why;
        QImage whole = PortalScreenshot(&why);
        if (whole.isNull()) {
            // Said once per grab, for the log of a command that then reports the failure.
            qWarning("korvelant-capture: %s", qPrintable(why));
            return {};
        }
        if (whole.size() != desktop_.size())
            whole = whole.scaled(desktop_.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return Composed(rect, {desktop_}, [&](int) { return whole; });
    }

private:
    QRect desktop_;
};

// A rectangle as sway's IPC writes it ({"x", "y", "width", "height"}).
QRect RectOf(const QJsonObject& r) {
    return QRect(r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt(),
                 r.value(QStringLiteral("width")).toInt(),
                 r.value(QStringLiteral("height")).toInt());
}

// The windows of sway, from its own IPC socket ($SWAYSOCK): the layout tree, whose views are
// the top-level windows, and the command that focuses one.
class SwayWindows final : public Windows {
public:
    SwayWindows(QString socket, int scale) : socket_(std::move(socket)), scale_(scale) {}

    WindowId foregroundWindow() const override {
        for (const View& v : views())
            if (v.focused)
                return v.info.id;
        return kNoWindow;
    }
    QVector<WindowInfo> snapshot() const override {
        QVector<WindowInfo> windows;
        for (const View& v : views())
            windows << v.info;
        return windows;
    }
    std::optional<WindowInfo> info(WindowId id) const override {
        for (const View& v : views())
            if (v.info.id == id)
                return v.info;
        return std::nullopt;
    }
    bool activate(WindowId id) override {
        request(kRunCommand, QStringLiteral("[con_id=%1] focus").arg(id).toUtf8());
        return foregroundWindow() == id;
    }
    // The output with the focus, in screen coordinates.
    std::optional<QRect> focusedOutput() const {
        const QJsonArray outputs = QJsonDocument::fromJson(request(kGetOutputs, {})).array();
        for (const auto& o : outputs) {
            const QJsonObject output = o.toObject();
            if (!output.value(QStringLiteral("focused")).toBool())
                continue;
            return ToScreen(RectOf(output.value(QStringLiteral("rect")).toObject()), scale_);
        }
        return std::nullopt;
    }
    bool spreadOverMonitors(const QString& title) override {
        // The window is in the tree once sway has mapped it, which takes the toolkit's drawing
        // of it: its events run meanwhile, the user's input kept for later in its order.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 2000) {
            for (const View& v : views())
                if (v.pid == QCoreApplication::applicationPid() && v.info.title == title) {
                    const QByteArray answer =
                        request(kRunCommand, QStringLiteral("[con_id=%1] fullscreen enable global")
                                                 .arg(v.info.id)
                                                 .toUtf8());
                    return answer.contains("\"success\": true") ||
                           answer.contains("\"success\":true");
                }
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
            QThread::msleep(10);
        }
        return false;
    }

private:
    static constexpr quint32 kRunCommand = 0, kGetOutputs = 3, kGetTree = 4;
    struct View {
        WindowInfo info;
        bool focused = false;
        qint64 pid = 0;
    };

    // One request and its answer: "i3-ipc", the payload's length and the message type (both
    // in the machine's byte order), the payload.
    QByteArray request(quint32 type, const QByteArray& payload) const {
        QLocalSocket socket;
        socket.connectToServer(socket_);
        if (!socket.waitForConnected(1000))
            return {};
        QByteArray message("i3-ipc");
        const quint32 header[2] = {quint32(payload.size()), type};
        message.append(reinterpret_cast<const char*>(header), sizeof header);
        message.append(payload);
        socket.write(message);
        QByteArray answer;
        while (socket.waitForReadyRead(2000)) {
            answer += socket.readAll();
            if (answer.size() >= 14) {
                quint32 length = 0;
                std::memcpy(&length, answer.constData() + 6, sizeof length);
                if (answer.size() >= 14 + qsizetype(length))
                    return answer.mid(14, length);
            }
        }
        return {};
    }

    // The views of the tree, tiled ones first and floating ones after, as sway stacks them.
    QVector<View> views() const {
        QVector<View> found;
        const QJsonObject root = QJsonDocument::fromJson(request(kGetTree, {})).object();
        collect(root, found);
        for (View& v : found)
            v.info.rect = ToScreen(v.info.rect, scale_);
        return found;
    }
    static void collect(const QJsonObject& node, QVector<View>& found) {
        if (node.contains(QStringLiteral("pid")) &&
            node.value(QStringLiteral("visible")).toBool()) {
            View v;
            v.info.id = WindowId(node.value(QStringLiteral("id")).toInteger());
            v.info.rect = RectOf(node.value(QStringLiteral("rect")).toObject());
            v.info.viewable = v.info.topLevel = true;
            v.info.title = node.value(QStringLiteral("name")).toString();
            v.focused = node.value(QStringLiteral("focused")).toBool();
            v.pid = node.value(QStringLiteral("pid")).toInteger();
            found << v;
        }
        for (const char* key : {"nodes", "floating_nodes"}) {
            const QJsonArray children = node.value(QLatin1String(key)).toArray();
            for (const auto& child : children)
                collect(child.toObject(), found);
        }
    }

    QString socket_;
    int scale_;
};

// A compositor that tells no client where its windows are (GNOME, KDE): no windows at all, and
// the window captures say so.
class NoWindowGeometry final : public Windows {
public:
    WindowId foregroundWindow() const override { return kNoWindow; }
    QVector<WindowInfo> snapshot() const override { return {}; }
    std::optional<WindowInfo> info(WindowId) const override { return std::nullopt; }
    bool activate(WindowId) override { return false; }
    bool tellsGeometry() const override { return false; }
};

// The evdev code of a key the program names (letters, digits, F-keys and the named keys).
uint32_t EvdevCode(KeyCode key) {
    static const std::pair<KeyCode, uint32_t> named[] = {
        {keys::Return, 28}, {keys::Shift, 42}, {keys::Control, 29},    {keys::Alt, 56},
        {keys::Escape, 1},  {keys::Space, 57}, {keys::PageUp, 104},    {keys::PageDown, 109},
        {keys::End, 107},   {keys::Home, 102}, {keys::Left, 105},      {keys::Up, 103},
        {keys::Right, 106}, {keys::Down, 108}, {keys::PrintScreen, 99}};
    for (const auto& [k, code] : named)
        if (k == key)
            return code;
    static const uint32_t letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (key >= 0x41 && key <= 0x5A)
        return letters[key - 0x41];
    if (key >= 0x31 && key <= 0x39)
        return 2 + (key - 0x31);
    if (key == 0x30)
        return 11;
    if (key >= 0x70 && key <= 0x79)
        return 59 + (key - 0x70);
    if (key == 0x7A || key == 0x7B)
        return 87 + (key - 0x7A);
    return 0;
}

uint32_t Milliseconds() {
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return uint32_t(clock.elapsed());
}

// Pointer and keys sent through the compositor's virtual pointer and keyboard, as a device of
// the seat would send them. The pointer is placed in the compositor's layout, which the
// desktop's rectangle spans. The devices are made at the first input: a new pointer device
// makes the compositor show its pointer, which a capture without input should not do.
class VirtualInput final : public Input {
public:
    VirtualInput(std::shared_ptr<Connection> c, QRect desktop)
        : c_(std::move(c)), desktop_(desktop) {}
    ~VirtualInput() override {
        if (!pointer_)
            return;
        DestroyVirtualPointer(pointer_);
        DestroyVirtualKeyboard(keyboard_);
        wl_display_flush(c_->display());
    }

    void movePointer(const QPoint& p) override {
        makeDevices();
        const QPoint at(std::clamp(p.x(), desktop_.left(), desktop_.right()),
                        std::clamp(p.y(), desktop_.top(), desktop_.bottom()));
        PointerMotionAbsolute(pointer_, Milliseconds(), uint32_t(at.x() - desktop_.left()),
                              uint32_t(at.y() - desktop_.top()), uint32_t(desktop_.width()),
                              uint32_t(desktop_.height()));
        PointerFrame(pointer_);
        wl_display_flush(c_->display());
        position_ = at;
    }
    void button(MouseButton b, bool press) override {
        makeDevices();
        constexpr uint32_t kLeft = 0x110, kRight = 0x111, kMiddle = 0x112;
        PointerButton(pointer_, Milliseconds(),
                      b == MouseButton::Left    ? kLeft
                      : b == MouseButton::Right ? kRight
                                                : kMiddle,
                      press);
        PointerFrame(pointer_);
        wl_display_flush(c_->display());
    }
    void wheel(int notches) override { turnWheel(0, -notches); }
    void horizontalWheel(int notches) override { turnWheel(1, notches); }
    void key(KeyCode key, bool press) override {
        if (const uint32_t code = EvdevCode(key)) {
            makeDevices();
            KeyboardKey(keyboard_, Milliseconds(), code, press);
            wl_display_flush(c_->display());
        }
    }
    void sync() override { c_->sync(); }

    // Where this input last put the pointer; a Wayland client cannot read it otherwise.
    std::optional<QPoint> position() const { return position_; }

private:
    void makeDevices() {
        if (pointer_)
            return;
        pointer_ = CreateVirtualPointer(c_->pointerManager(), c_->seat());
        keyboard_ = CreateVirtualKeyboard(c_->keyboardManager(), c_->seat());
        uint32_t size = 0;
        if (const int fd = UsKeymapFile(size); fd >= 0) {
            KeyboardKeymap(keyboard_, fd, size);
            close(fd);
        }
        wl_display_flush(c_->display());
    }
    void turnWheel(uint32_t axis, int notches) {
        if (notches == 0)
            return;
        makeDevices();
        PointerWheel(pointer_, Milliseconds(), axis, notches);
        PointerFrame(pointer_);
        wl_display_flush(c_->display());
    }

    std::shared_ptr<Connection> c_;
    QRect desktop_;
    wl_proxy* pointer_ = nullptr;
    wl_proxy* keyboard_ = nullptr;
    std::optional<QPoint> position_;
};

// A Wayland client can neither read the pointer outside its own windows nor draw it into a
// picture: the position is where this program last put it (the middle of the first output
// before that), and it moves through the virtual pointer where there is one.
class WaylandCursor final : public Cursor {
public:
    WaylandCursor(std::function<QPoint()> start, VirtualInput* input)
        : start_(std::move(start)), input_(input) {}
    QPoint position() const override {
        return input_ && input_->position() ? *input_->position() : start_();
    }
    void setPosition(const QPoint& p) override {
        if (input_)
            input_->movePointer(p);
    }
    std::optional<CursorImage> image() const override { return std::nullopt; }
    bool visible() const override { return false; }

private:
    std::function<QPoint()> start_;
    VirtualInput* input_;
};

// The clipboard of a process with no window, through the compositor's data control.
class DataControlKeeper final : public ClipboardKeeper {
public:
    explicit DataControlKeeper(std::shared_ptr<Connection> c) : c_(std::move(c)) {}
    ~DataControlKeeper() override {
        if (source_)
            DestroyDataSource(source_);
        if (device_)
            DestroyDataDevice(device_);
        wl_display_flush(c_->display());
    }

    bool hold(const QByteArray& data, const QString& mimeType) override {
        data_ = data;
        mimeType_ = mimeType.toUtf8();
        source_ = CreateDataSource(c_->dataControl());
        static const DataSourceListener listener = {
            &DataControlKeeper::send,
            [](void* d, wl_proxy*) { static_cast<DataControlKeeper*>(d)->replaced_ = true; }};
        wl_proxy_add_listener(
            source_, reinterpret_cast<void (**)(void)>(const_cast<DataSourceListener*>(&listener)),
            this);
        OfferMimeType(source_, mimeType_.constData());
        device_ = GetDataDevice(c_->dataControl(), c_->seat());
        SetSelection(device_, source_);
        return wl_display_roundtrip(c_->display()) >= 0 && !replaced_;
    }

    void serveUntilReplaced() override {
        while (!replaced_ && wl_display_dispatch(c_->display()) >= 0) {
        }
    }

private:
    static void send(void* data, wl_proxy*, const char* mimeType, int32_t fd) {
        auto* self = static_cast<DataControlKeeper*>(data);
        if (self->mimeType_ == mimeType) {
            // The reader's end may be slow: written whole, the pipe blocking.
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            qsizetype done = 0;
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
        close(fd);
    }

    std::shared_ptr<Connection> c_;
    QByteArray data_;
    QByteArray mimeType_;
    wl_proxy* source_ = nullptr;
    wl_proxy* device_ = nullptr;
    bool replaced_ = false;
};

} // namespace

std::unique_ptr<Platform> CreateWaylandPlatform() {
    auto c = std::make_shared<Connection>();
    if (!c->open())
        return nullptr;
    auto p = std::make_unique<Platform>();
    p->desktop = std::make_unique<WaylandDesktop>(c);
    // The compositor's own screen copy where it has one (faster, and no file written), else
    // the desktop portal; KVC_WAYLAND_GRAB=portal takes the portal all the same.
    if (c->screencopy() && qgetenv("KVC_WAYLAND_GRAB") != "portal")
        p->grabber = std::make_unique<WaylandGrabber>(c);
    else
        p->grabber = std::make_unique<PortalGrabber>(p->desktop->virtualDesktop());
    VirtualInput* input = nullptr;
    if (c->seat() && c->pointerManager() && c->keyboardManager()) {
        auto virtualInput = std::make_unique<VirtualInput>(c, p->desktop->virtualDesktop());
        input = virtualInput.get();
        p->input = std::move(virtualInput);
    }
    // Window geometry is not something Wayland tells a client; sway tells it through its IPC,
    // and which output has the focus, where the user works: the pointer's place until this
    // program moves it.
    const QPoint firstOutput = p->desktop->monitors().first().center();
    std::function<QPoint()> start = [firstOutput] { return firstOutput; };
    if (const QString sway = qEnvironmentVariable("SWAYSOCK"); !sway.isEmpty()) {
        auto windows = std::make_unique<SwayWindows>(sway, c->scale());
        start = [sway = windows.get(), firstOutput] {
            return sway->focusedOutput().value_or(QRect(firstOutput, QSize(1, 1))).center();
        };
        p->windows = std::move(windows);
    } else {
        p->windows = std::make_unique<NoWindowGeometry>();
    }
    p->cursor = std::make_unique<WaylandCursor>(start, input);
    // Hotkeys through the desktop portal where it binds global shortcuts; elsewhere they are
    // bound in the desktop's own settings (none here). Overlays read their own windows' input:
    // no keyboard grab or overlay input.
    p->hotkeys = CreatePortalShortcuts();
    p->instance = CreateLocalInstanceChannel(
        InstanceChannelFolder(), InstanceChannelName(QString::fromStdString(SessionDisplay())));
    p->shell = CreateDesktopShell();
    return p;
}

std::unique_ptr<ClipboardKeeper> CreateWaylandClipboardKeeper() {
    auto c = std::make_shared<Connection>();
    if (!c->open() || !c->dataControl() || !c->seat())
        return nullptr;
    return std::make_unique<DataControlKeeper>(c);
}

} // namespace kvc::platform::wayland
