/*
 * Implements each platform service over one SimDesktop. Every service keeps a reference to the
 * desktop and reads or changes its public fields, so a test sets fields, calls through the
 * Platform and inspects the same fields afterwards. Scrolling input repaints the desktop's screen
 * image, which the grabber then copies, so captured pixels follow the simulated offset. Instance
 * channels share a process-wide registry keyed by name instead of the desktop, so two platforms
 * made with one name act as two running instances.
 */
#include "sim_desktop.h"

#include "platform/xdg_folders.h"

#include <stdexcept>

#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace kvc::platform::sim {
namespace {

class SimDesktopService final : public Desktop {
public:
    explicit SimDesktopService(SimDesktop& d) : d_(d) {}
    QRect virtualDesktop() const override { return d_.bounds(); }
    QVector<QRect> monitors() const override { return d_.monitors; }
    int screenDpi() const override { return d_.dpi; }

private:
    SimDesktop& d_;
};

class SimGrabber final : public ScreenGrabber {
public:
    explicit SimGrabber(SimDesktop& d) : d_(d) {}
    QImage grab(const QRect& rect) override {
        // An empty rectangle or an unreadable screen gives a null image.
        if (rect.isEmpty() || d_.screenUnreadable)
            return {};
        QImage out(rect.size(), QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter p(&out);
        const QRect b = d_.bounds();
        for (const QRect& m : d_.monitors) {
            // Only the overlap with each monitor is copied, with the screen image addressed
            // relative to bounds(). With monitors (0,0,1920,1080) and (1920,0,1280,1024), grabbing
            // (1900,1000,100,100) copies (1900,1000,20,80) and (1920,1000,80,24) and leaves the
            // rest white.
            const QRect part = m.intersected(rect);
            if (!part.isEmpty())
                p.drawImage(part.topLeft() - rect.topLeft(), d_.screen,
                            part.translated(-b.topLeft()));
        }
        return out;
    }

private:
    SimDesktop& d_;
};

class SimCursor final : public Cursor {
public:
    explicit SimCursor(SimDesktop& d) : d_(d) {}
    QPoint position() const override { return d_.cursorPos; }
    void setPosition(const QPoint& p) override { d_.cursorPos = p; }
    std::optional<CursorImage> image() const override { return d_.cursorImage; }
    // Without an image the cursor counts as hidden even when cursorVisible is set.
    bool visible() const override { return d_.cursorVisible && d_.cursorImage.has_value(); }

private:
    SimDesktop& d_;
};

class SimWindows final : public Windows {
public:
    explicit SimWindows(SimDesktop& d) : d_(d) {}
    WindowId foregroundWindow() const override { return d_.foreground; }
    QVector<WindowInfo> snapshot() const override { return d_.windows; }
    bool framesHaveRoundedCorners() const override { return d_.roundedFrames; }
    bool tellsGeometry() const override { return d_.tellsGeometry; }
    std::optional<WindowInfo> info(WindowId id) const override {
        for (const WindowInfo& w : d_.windows)
            if (w.id == id)
                return w;
        return std::nullopt;
    }
    bool activate(WindowId id) override {
        // An unknown id leaves the foreground unchanged.
        if (!info(id))
            return false;
        d_.foreground = id;
        return true;
    }

private:
    SimDesktop& d_;
};

class SimInput final : public Input {
public:
    explicit SimInput(SimDesktop& d) : d_(d) {}
    void movePointer(const QPoint& p) override {
        // Moving the pointer also moves the cursor, so later wheel and key events go to whatever
        // lies under the new position.
        d_.cursorPos = p;
        d_.inputLog << QStringLiteral("move %1,%2").arg(p.x()).arg(p.y());
    }
    void button(MouseButton b, bool press) override {
        static const char* names[] = {"left", "middle", "right"};
        d_.inputLog << QStringLiteral("%1 %2").arg(press ? "press" : "release", names[int(b)]);
    }
    void wheel(int notches) override {
        d_.inputLog << QStringLiteral("wheel %1").arg(notches);
        // Turns sideways only when the content is no taller than the pane and so cannot scroll
        // vertically; otherwise the vertical branch decides. Either way the event is logged even
        // when nothing scrolls.
        if (auto* s = scrollableUnderPointer();
            s && s->wheelTurnsSideways && s->content.height() <= d_.scrollableView().height()) {
            scroll(*s, QPoint(notches * s->horizontalStep, 0));
        } else if (auto* s = scrollableUnderPointer();
                   s && s->verticalWheel && (notches < 0 || s->wheelUp)) {
            // Reached for downward (negative) notches, or for upward ones too when wheelUp is set;
            // with verticalWheel false nothing scrolls vertically.
            int rows = 0;
            // The running notch count picks each step from unevenSteps in turn: with {30, 50} and
            // a count of 0, wheel(-3) gives 30+50+30 = 110 rows and leaves the count at 3. The
            // count compared with invertAfterNotches is the one before the increment, so a value
            // of 2 inverts the content during the third notch, before the scroll is applied; -1 is
            // never reached.
            for (int i = 0; i < std::abs(notches); ++i, ++s->notches) {
                rows += s->unevenSteps.empty()
                            ? s->wheelStep
                            : s->unevenSteps[size_t(s->notches) % s->unevenSteps.size()];
                if (s->notches == s->invertAfterNotches)
                    s->content.invertPixels();
            }
            // Scrolling down raises offset.y, which brings lower content into view.
            scroll(*s, QPoint(0, notches < 0 ? rows : -rows));
        }
    }
    void horizontalWheel(int notches) override {
        d_.inputLog << QStringLiteral("hwheel %1").arg(notches);
        // Scrolls regardless of verticalWheel or wheelTurnsSideways; positive notches raise
        // offset.x.
        if (auto* s = scrollableUnderPointer())
            scroll(*s, QPoint(notches * s->horizontalStep, 0));
    }
    void key(KeyCode key, bool press) override {
        d_.inputLog << QStringLiteral("key %1 %2").arg(key).arg(press ? "down" : "up");
        // Only a Home press acts, and only over a window with homeKey set. Modifiers are not
        // checked, so Ctrl+Home behaves the same, and the horizontal offset stays.
        if (auto* s = scrollableUnderPointer(); s && key == keys::Home && press && s->homeKey)
            scroll(*s, QPoint(0, -s->offset.y()));
    }

private:
    SimDesktop::Scrollable* scrollableUnderPointer() {
        auto& s = d_.scrollable;
        // Null when there is no scrollable window or the cursor is outside its whole rectangle,
        // bars included.
        return s && s->rect.contains(d_.cursorPos) ? &*s : nullptr;
    }
    void scroll(SimDesktop::Scrollable& s, QPoint by) {
        const QSize view = d_.scrollableView().size();
        // The largest offset puts the content's last column and row at the pane's edge. Content
        // 3000 rows high in an 800-row pane gives 2200, so an offset of 2180 plus a 48-row notch
        // stops at 2200. Content smaller than the pane cannot scroll.
        const QPoint most(std::max(0, s.content.width() - view.width()),
                          std::max(0, s.content.height() - view.height()));
        s.offset = QPoint(std::clamp(s.offset.x() + by.x(), 0, most.x()),
                          std::clamp(s.offset.y() + by.y(), 0, most.y()));
        // Repaints so that the next grab sees the new offset.
        d_.paintScrollable();
    }

private:
    SimDesktop& d_;
};

class SimHotkeys final : public Hotkeys {
public:
    explicit SimHotkeys(SimDesktop& d) : d_(d) {}
    bool registerHotkey(int id, quint32 modifiers, quint32 virtualKey) override {
        // Dropping the id first lets it register again with the same combination; after any
        // refusal below, its earlier combination stays dropped.
        unregisterHotkey(id);
        const auto combo = std::make_pair(modifiers, virtualKey);
        // Refuses key 0, a combination held by another program, and one already held by another of
        // our ids.
        if (virtualKey == 0 || d_.takenHotkeys.count(combo))
            return false;
        for (const auto& [other, c] : d_.registeredHotkeys)
            if (c == combo)
                return false;
        d_.registeredHotkeys[id] = combo;
        return true;
    }
    void unregisterHotkey(int id) override { d_.registeredHotkeys.erase(id); }
    void setHandler(std::function<void(int)> handler) override {
        d_.hotkeyHandler = std::move(handler);
    }
    void setLostHandler(std::function<void(int)> handler) override {
        d_.hotkeyLostHandler = std::move(handler);
    }

private:
    SimDesktop& d_;
};

class SimKeyboardGrab final : public KeyboardGrab {
public:
    explicit SimKeyboardGrab(SimDesktop& d) : d_(d) {}
    // Always succeeds.
    bool grab() override { return d_.keyboardGrabbed = true; }
    void release() override { d_.keyboardGrabbed = false; }

private:
    SimDesktop& d_;
};

class SimOverlayInput final : public OverlayInput {
public:
    explicit SimOverlayInput(SimDesktop& d) : d_(d) {}
    bool grab(WindowId window, std::function<void(const OverlayInputEvent&)> handler) override {
        // A second grab replaces the earlier window and handler.
        d_.overlayWindow = window;
        d_.overlayHandler = std::move(handler);
        return true;
    }
    void release() override {
        d_.overlayWindow = kNoWindow;
        d_.overlayHandler = nullptr;
    }

private:
    SimDesktop& d_;
};

// In-process channels, one per name: the first to acquire a name serves it.
struct ChannelRegistry {
    // Handlers of served names; a name can be held with no handler until listen is called.
    std::map<QString, std::function<void(const QString&, InstanceChannel::Responder)>> servers;
    // Names acquired by some live channel.
    std::set<QString> held;
};
ChannelRegistry& Registry() {
    // One registry for the whole process, shared by every platform whatever desktop made it.
    static ChannelRegistry r;
    return r;
}

class SimInstanceChannel final : public InstanceChannel {
public:
    explicit SimInstanceChannel(QString name) : name_(std::move(name)) {}
    ~SimInstanceChannel() override {
        // Only the owner frees the name, after which another channel can acquire it.
        if (owner_) {
            Registry().held.erase(name_);
            Registry().servers.erase(name_);
        }
    }
    bool acquire() override {
        if (owner_)
            return true;
        // insert reports false when the name is already held, so only the first channel of a name
        // becomes its owner.
        owner_ = Registry().held.insert(name_).second;
        return owner_;
    }
    bool listen(std::function<void(const QString&, Responder)> handler) override {
        if (!owner_)
            return false;
        Registry().servers[name_] = std::move(handler);
        return true;
    }
    // Any channel with the name may send, the owner included; the timeout is unused because the
    // call is synchronous.
    std::optional<InstanceReply> send(const QString& request, int) override {
        auto it = Registry().servers.find(name_);
        if (it == Registry().servers.end())
            return std::nullopt;
        std::optional<InstanceReply> out;
        // The handler runs at once; the reply is set only if it calls the responder before
        // returning, otherwise the result is nullopt.
        it->second(request, [&out](const InstanceReply& r) { out = r; });
        return out;
    }

private:
    QString name_;
    bool owner_ = false;
};

class SimShell final : public Shell {
public:
    explicit SimShell(SimDesktop& d) : d_(d) {}
    bool openFolder(const QString& path) override {
        // Throws when shellFails is set; openDocument and openWebPage never throw.
        failIfAsked();
        d_.openedPaths << path;
        return true;
    }
    bool openDocument(const QString& path) override {
        d_.openedPaths << path;
        return true;
    }
    bool openWebPage(const QString& address) override {
        d_.openedPaths << address;
        return true;
    }
    bool createShortcut(const QString& target, const QString& linkFile,
                        const QStringList& arguments, const QString& description) override {
        if (d_.shortcutsRefused)
            return false;
        // Stored as target, arguments, description, for example {"/usr/bin/app", "--tray", "App"}.
        d_.shortcuts[linkFile] = QStringList{target} + arguments + QStringList{description};
        return true;
    }
    QString startupFolder(int kind) const override { return XdgAutostartFolder(kind); }
    int sendMail(const MailMessage& m, std::function<void(int status)> finished) override {
        if (d_.mailCannotStart)
            return 3;
        d_.sentMail << m;
        if (finished)
            QTimer::singleShot(0, [finished, status = d_.mailStatus] { finished(status); });
        return 0;
    }
    QString computerName() const override {
        failIfAsked();
        return QStringLiteral("SIMHOST");
    }
    QString userName() const override {
        failIfAsked();
        return QStringLiteral("simuser");
    }

private:
    void failIfAsked() const {
        if (d_.shellFails)
            throw std::runtime_error("the desktop's shell failed");
    }
    SimDesktop& d_;
};

} // namespace

void SimDesktop::changeKeyboardLayout() {
    // Lost ids are gathered first and reported only after the map is updated, so a handler may
    // register again without disturbing the loop.
    std::vector<int> lost;
    for (auto it = registeredHotkeys.begin(); it != registeredHotkeys.end();) {
        // Only our combinations that another program now holds are lost; the rest keep their ids.
        if (takenHotkeys.count(it->second)) {
            lost.push_back(it->first);
            it = registeredHotkeys.erase(it);
        } else {
            ++it;
        }
    }
    for (int id : lost)
        if (hotkeyLostHandler)
            hotkeyLostHandler(id);
}

SimDesktop::SimDesktop() {
    // Paints the screen for the monitors as initialised, by default one 1920x1080 monitor.
    resetScreen();
}

QRect SimDesktop::bounds() const {
    // Starts from a null rectangle, so with no monitors the bounds are empty.
    QRect all;
    for (const QRect& m : monitors)
        all = all.united(m);
    return all;
}

void SimDesktop::resetScreen(const QColor& fill) {
    screen = QImage(bounds().size(), QImage::Format_RGB32);
    screen.fill(Qt::white);
    QPainter p(&screen);
    // Monitors may sit at negative coordinates, so each is shifted by the bounds' top-left to its
    // place in the image; gaps between monitors stay white.
    for (const QRect& m : monitors)
        p.fillRect(m.translated(-bounds().topLeft()), fill);
}

void SimDesktop::paintScrollable() {
    if (!scrollable)
        return;
    const Scrollable& s = *scrollable;
    QPainter p(&screen);
    const QRect r = s.rect.translated(-bounds().topLeft());
    // Clears the whole window, bars included, before drawing it again.
    p.fillRect(r, Qt::white);
    const QRect view = scrollableView().translated(-bounds().topLeft());
    p.setClipRect(view);
    // Draws the content shifted up and left by the offset and clipped to the pane, so offset (0,
    // 200) shows content row 200 at the pane's top.
    p.drawImage(view.topLeft() - s.offset, s.content);
    // The shadow is a translucent band over the first shadedRows rows of the pane, drawn on top of
    // the content.
    p.fillRect(QRect(view.topLeft(), QSize(view.width(), s.shadedRows)), QColor(0, 0, 0, 60));
    p.setClipping(false);
    // The fixed bars: stripes that no content row has.
    for (int y = 0; y < s.fixedHeader; ++y)
        p.fillRect(QRect(r.left(), r.top() + y, r.width(), 1),
                   QColor(200, 100 + (y * 7) % 100, 30 + y % 3));
    for (int y = 0; y < s.fixedFooter; ++y)
        p.fillRect(QRect(r.left(), r.bottom() - y, r.width(), 1),
                   QColor(30 + y % 5, 150, 100 + (y * 11) % 100));
    if (s.barWidth > 0) {
        // The track sits just right of the pane, inside the window's right edge, and is barWidth
        // wide.
        const QRect track(view.right() + 1, view.top(), s.barWidth, view.height());
        p.fillRect(track, QColor(220, 220, 220));
        // Thumb size and position are in proportion to the content: an 800-row pane and track over
        // 3200 rows give a 200-row thumb, and offset 1200 of a 2400-row range puts its top 300
        // rows down. The thumb is never under 10 rows, and max(1, …) keeps both divisions off
        // zero.
        const int thumb =
            std::max(10, track.height() * view.height() / std::max(1, s.content.height()));
        const int range = std::max(1, s.content.height() - view.height());
        const int top = (track.height() - thumb) * std::min(s.offset.y(), range) / range;
        p.fillRect(QRect(track.left(), track.top() + top, s.barWidth, thumb), QColor(90, 90, 90));
    }
}

QRect SimDesktop::scrollableView() const {
    if (!scrollable)
        return {};
    const Scrollable& s = *scrollable;
    // The window less its header rows, footer rows and scroll bar: rect (100,100,600,400) with
    // header 30, footer 20 and bar 12 gives (100,130,588,350).
    return s.rect.adjusted(0, s.fixedHeader, -s.barWidth, -s.fixedFooter);
}

bool SimDesktop::pressHotkey(quint32 modifiers, quint32 virtualKey) {
    // registerHotkey refuses duplicate combinations, so at most one id matches; without a handler
    // nothing fires and the result is false.
    for (const auto& [id, combo] : registeredHotkeys)
        if (combo == std::make_pair(modifiers, virtualKey) && hotkeyHandler) {
            hotkeyHandler(id);
            return true;
        }
    return false;
}

std::unique_ptr<Platform> SimDesktop::createPlatform(const QString& instanceName) {
    // Every service except the instance channel refers to this desktop, which must outlive the
    // platform; the channel holds only the name.
    auto p = std::make_unique<Platform>();
    p->desktop = std::make_unique<SimDesktopService>(*this);
    p->grabber = std::make_unique<SimGrabber>(*this);
    p->cursor = std::make_unique<SimCursor>(*this);
    p->windows = std::make_unique<SimWindows>(*this);
    p->input = std::make_unique<SimInput>(*this);
    p->hotkeys = std::make_unique<SimHotkeys>(*this);
    p->keyboardGrab = std::make_unique<SimKeyboardGrab>(*this);
    p->overlayInput = std::make_unique<SimOverlayInput>(*this);
    p->instance = std::make_unique<SimInstanceChannel>(instanceName);
    p->shell = std::make_unique<SimShell>(*this);
    p->documents = std::make_unique<Documents>();
    return p;
}

bool SimDesktop::sendOverlayInput(const OverlayInputEvent& event) {
    if (!overlayHandler)
        return false;
    if (event.kind != OverlayInputEvent::Kind::Key)
        cursorPos = event.position;
    auto handler = overlayHandler; // the handler may release the grab
    // Calling the copy keeps the callable alive even when release() clears overlayHandler during
    // the call.
    handler(event);
    return true;
}

} // namespace kvc::platform::sim
