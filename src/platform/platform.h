#pragma once
// The seam between the program and the desktop it runs on. Everything the program asks of the
// window system goes through one Platform object; the x11 backend serves a real X server, the
// sim backend a scripted desktop for tests. Coordinates are physical screen pixels.

#include <QImage>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

namespace kvc::platform {

using WindowId = quint64;
constexpr WindowId kNoWindow = 0;

class Desktop {
public:
    virtual ~Desktop() = default;
    // Union of all monitors.
    virtual QRect virtualDesktop() const = 0;
    // Monitor bounds in a fixed order, primary first; never empty.
    virtual QVector<QRect> monitors() const = 0;
    // Resolution of the screen in pixels per inch.
    virtual int screenDpi() const = 0;
    // Whether the desktop places every window itself (a Wayland compositor): a window cannot
    // cover the desktop by its geometry, so an overlay asks to be shown full screen.
    virtual bool placesWindowsItself() const { return false; }
    // Whether a grab may show the pointer drawn into the screen's pixels (a compositor that
    // draws it itself), wherever the program last put it.
    virtual bool grabsMayShowPointer() const { return false; }
};

class ScreenGrabber {
public:
    virtual ~ScreenGrabber() = default;
    // A copy of `rect` of the live screen (screen coordinates). Parts outside every monitor are
    // white. A null image when the screen cannot be read.
    virtual QImage grab(const QRect& rect) = 0;
    // The picture of one whole monitor (one of Desktop::monitors()) in the monitor's own
    // pixels, which may be fewer than its rectangle where monitors of different densities
    // share one coordinate space.
    virtual QImage grabMonitor(const QRect& monitor) { return grab(monitor); }
};

struct CursorImage {
    QImage image; // premultiplied ARGB
    QPoint hotspot;
};

class Cursor {
public:
    virtual ~Cursor() = default;
    virtual QPoint position() const = 0;
    virtual void setPosition(const QPoint& p) = 0;
    virtual std::optional<CursorImage> image() const = 0;
    virtual bool visible() const = 0;
};

struct WindowInfo {
    WindowId id = kNoWindow;
    WindowId parent = kNoWindow; // kNoWindow for a top-level window
    WindowId client = kNoWindow; // for a window-manager frame: the application window inside
    QRect rect;                  // screen coordinates
    QRegion shape;               // outline relative to rect.topLeft(); empty = the whole rect
    bool viewable = false;
    bool topLevel = false;
    bool maximized = false;
    bool captioned = false; // drawn with a title bar by the system (not by the window manager)
    QMargins frame;         // window-manager frame around the client, when known
    bool hasHorizontalScrollBar = false;
    bool hasVerticalScrollBar = false;
    QString title;
};

class Windows {
public:
    virtual ~Windows() = default;
    virtual WindowId foregroundWindow() const = 0;
    // One snapshot of the window tree: every window, parents before children, top-level
    // windows from the topmost down.
    virtual QVector<WindowInfo> snapshot() const = 0;
    virtual std::optional<WindowInfo> info(WindowId id) const = 0;
    // Asks for `id` to become the foreground window; true when it is afterwards.
    virtual bool activate(WindowId id) = 0;
    // Keeps one of our windows out of the taskbar and the pager (the panel lives in the tray).
    virtual void keepOffTaskbar(WindowId) {}
    // Whether the desktop draws framed, non-maximised windows with rounded corners, so that a
    // window capture cuts its corners off. The frames of X11 window managers are square.
    virtual bool framesHaveRoundedCorners() const { return false; }
    // Whether the desktop tells where its windows are; where it does not (a Wayland compositor
    // without an interface for it), there are no windows to pick or capture.
    virtual bool tellsGeometry() const { return true; }
    // Spreads a full-screen window of this program, known by its title, over every monitor,
    // where the desktop shows a full-screen window on one monitor only; false when it cannot.
    virtual bool spreadOverMonitors(const QString& /*title*/) { return false; }
};

enum class MouseButton { Left, Middle, Right };

// A key as the program names it on both sides of the seam, for hotkeys, overlays and the keys
// the program sends: the virtual-key codes the hotkey settings store (letters 0x41..0x5A,
// digits 0x30..0x39, F1.. from 0x70, and the named keys below). Each backend converts them to
// and from its own key codes.
using KeyCode = quint32;
namespace keys {
constexpr KeyCode Return = 0x0D, Shift = 0x10, Control = 0x11, Alt = 0x12, Escape = 0x1B,
                  Space = 0x20, PageUp = 0x21, PageDown = 0x22, End = 0x23, Home = 0x24,
                  Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, PrintScreen = 0x2C;
} // namespace keys

class Input {
public:
    virtual ~Input() = default;
    virtual void movePointer(const QPoint& p) = 0;
    virtual void button(MouseButton b, bool press) = 0;
    virtual void wheel(int notches) = 0;           // positive scrolls up
    virtual void horizontalWheel(int notches) = 0; // positive scrolls right
    virtual void key(KeyCode key, bool press) = 0;
    // Returns once the desktop has taken in every input sent so far.
    virtual void sync() {}
};

// One input event of a capture overlay, in the order the desktop delivered it.
struct OverlayInputEvent {
    enum class Kind { Move, Press, Release, Key };
    Kind kind = Kind::Move;
    QPoint position;                        // the pointer, screen coordinates (physical)
    MouseButton button = MouseButton::Left; // Press, Release
    KeyCode key = 0;                        // Key: the key pressed
    quint32 time = 0;                       // milliseconds, the desktop's clock
};

// Pointer and keyboard of a full-desktop overlay. Every event arrives with the pointer
// position it happened at, so input that comes fast or queued gives the same result as slow
// input, on scaled displays too.
class OverlayInput {
public:
    virtual ~OverlayInput() = default;
    // Takes pointer and keyboard for `window`, one of ours, or for the whole screen when it is
    // kNoWindow (so that an overlay can take them before it is even shown), and hands every
    // event to `handler` on the user-interface thread until release(). False when they cannot
    // be taken.
    virtual bool grab(WindowId window, std::function<void(const OverlayInputEvent&)> handler) = 0;
    // Gives pointer and keyboard back (a dialog over the overlay, or the overlay closing).
    virtual void release() = 0;
    // Gives the pointer back and keeps the keyboard: the overlay drives another window with
    // the pointer while a key still reaches it.
    virtual void releasePointer() {}
    // Runs `send` with the keyboard given back, so that keys it sends reach the window with
    // the focus, then takes the keyboard again.
    virtual void withKeyboardReleased(const std::function<void()>& send) { send(); }
    // Keeps the pointer inside `rect` (screen coordinates) until released.
    virtual void confinePointer(const QRect& /*rect*/) {}
    virtual void releaseConfinement() {}
};

// Modifier mask of a hotkey, as the settings store it.
enum HotkeyModifier : quint32 { ModAlt = 1, ModControl = 2, ModShift = 4, ModWin = 8 };

class Hotkeys {
public:
    virtual ~Hotkeys() = default;
    // Registers (modifiers, virtual-key code) under `id`; false when another program holds it.
    virtual bool registerHotkey(int id, quint32 modifiers, KeyCode key) = 0;
    virtual void unregisterHotkey(int id) = 0;
    // What the hotkey `id` does, for a desktop that shows the user what it binds.
    virtual void setDescription(int /*id*/, const QString& /*text*/) {}
    // Called with the id when a registered hotkey is pressed.
    virtual void setHandler(std::function<void(int id)> handler) = 0;
    // Called with the id when a registered hotkey is lost: taken again after the keyboard's
    // layout changed, another program held it. It is no longer registered.
    virtual void setLostHandler(std::function<void(int id)> handler) = 0;
};

class KeyboardGrab {
public:
    virtual ~KeyboardGrab() = default;
    // Routes every key, Print Screen included, to this program until released.
    virtual bool grab() = 0;
    virtual void release() = 0;
};

// What a running instance answers a request with.
struct InstanceReply {
    int code = 0; // 0 done, 1 cancelled, 2 failed
    QString message;
};

// One instance per user and display. The first process holds the lock and serves requests;
// a later one sends its request and waits for the answer.
class InstanceChannel {
public:
    virtual ~InstanceChannel() = default;
    // True for the first process; the lock is held for the life of the object.
    virtual bool acquire() = 0;
    using Responder = std::function<void(const InstanceReply&)>;
    // Starts serving; `handler` runs on the user-interface thread for every request and calls
    // the responder once, at once or later (a capture answers when it has finished).
    virtual bool listen(std::function<void(const QString& request, Responder respond)> handler) = 0;
    // Sends one request to the running instance and waits for its reply. No value when no
    // instance is listening.
    virtual std::optional<InstanceReply> send(const QString& request, int timeoutMs) = 0;
};

struct MailMessage {
    QStringList to;
    QString subject;
    QString body;
    QStringList attachments;
};

class Shell {
public:
    virtual ~Shell() = default;
    virtual bool openFolder(const QString& path) = 0;
    virtual bool openDocument(const QString& path) = 0;
    // Opens a web address (https only) in the desktop's browser.
    virtual bool openWebPage(const QString& address) = 0;
    // Writes a launcher (desktop entry) for `target` with `arguments`; true when it exists.
    virtual bool createShortcut(const QString& target, const QString& linkFile,
                                const QStringList& arguments, const QString& description) = 0;
    // Hands the message to the user's mail program, which shows it for sending. The hand-over
    // may stay until the user has sent the mail, so it is not waited for: the answer is 0 once it
    // runs, 3 when no tool to reach a mail program could be started. `finished`, when given, is
    // called later on this thread with the hand-over's exit status (0 done, 2 an attachment
    // missing, 3 no mail program, 4 the mail program failed, 5 an attachment unreadable).
    virtual int sendMail(const MailMessage& message,
                         std::function<void(int status)> finished = nullptr) = 0;
    // Where the desktop looks for the programs it starts with the session: the user's place
    // (kind 1) or the system's (kind 2); empty when the desktop has none.
    virtual QString startupFolder(int kind) const = 0;
    virtual QString computerName() const = 0;
    virtual QString userName() const = 0;
};

// Scroll metrics of one element of a browser document, in the document's own pixels.
struct ElementScroll {
    int scrollWidth = 0;
    int scrollHeight = 0;
    int scrollLeft = 0;
    int scrollTop = 0;
};

// A browser document shown in a window, scrolled through the browser's own interface. Every
// call may fail (the browser went away, the page changed): no value, or false.
class WebDocument {
public:
    virtual ~WebDocument() = default;
    virtual std::optional<ElementScroll> body() = 0;
    virtual std::optional<ElementScroll> root() = 0;
    // Scrolls the document's window to a position or by a distance, and returns once the
    // browser has drawn the result.
    virtual bool scrollTo(int x, int y) = 0;
    virtual bool scrollBy(int dx, int dy) = 0;
    // Where the document's visible area lies on the screen (physical pixels, scroll bars left
    // out), and how many physical pixels one document pixel takes.
    virtual std::optional<QRect> viewport() = 0;
    virtual double pixelRatio() = 0;
};

class Documents {
public:
    virtual ~Documents() = default;
    // The browser document `window` shows, when its browser lets this program script it;
    // null otherwise. `window` as the window tree describes it.
    virtual std::unique_ptr<WebDocument> documentOf(const WindowInfo&) { return nullptr; }
};

// Keeps a picture on the clipboard from a process with no window of its own (the keeper of a
// command-line capture), where the toolkit's clipboard needs a window with the focus for it.
class ClipboardKeeper {
public:
    virtual ~ClipboardKeeper() = default;
    // Puts `data` of type `mimeType` on the clipboard; true once the clipboard holds it.
    virtual bool hold(const QByteArray& data, const QString& mimeType) = 0;
    // Hands the data to every program that pastes it, until another program takes the
    // clipboard or the desktop goes away.
    virtual void serveUntilReplaced() = 0;
};

// The services of one desktop. `hotkeys`, `keyboardGrab` and `overlayInput` may be null: the
// desktop binds its shortcuts itself, and overlays take their input from their own windows.
struct Platform {
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<ScreenGrabber> grabber;
    std::unique_ptr<Cursor> cursor;
    std::unique_ptr<Windows> windows;
    std::unique_ptr<Input> input;
    std::unique_ptr<Hotkeys> hotkeys;
    std::unique_ptr<KeyboardGrab> keyboardGrab;
    std::unique_ptr<OverlayInput> overlayInput;
    std::unique_ptr<InstanceChannel> instance;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<Documents> documents;
};

// The name of the desktop the program runs on, for texts that name it ("在 %1 啟動時運行"): the
// first of the session's desktops ($XDG_CURRENT_DESKTOP, "GNOME", "KDE", "XFCE"...), else the
// system's name.
QString DesktopName(const QByteArray& currentDesktop);
QString DesktopName();

// The platform of the running desktop: the backend $KVC_BACKEND names ("x11" or "wayland";
// tests force it so), else the session's. Only backends built in (the CMake options
// KVC_BACKEND_*) can be chosen. Null when the backend is not built or its display cannot be
// opened.
std::unique_ptr<Platform> CreateNativePlatform();
// What tells the session apart: $XDG_SESSION_TYPE, $WAYLAND_DISPLAY and $DISPLAY.
struct SessionVariables {
    QByteArray type;
    QByteArray waylandDisplay;
    QByteArray display;
};
SessionVariables CurrentSession();
// Which backend CreateNativePlatform takes for the forced name and the session; empty when none
// of those built in fits.
QString ChooseBackend(const QByteArray& forced, const SessionVariables& session,
                      const QStringList& builtIn);
// Makes the toolkit open its windows on the display server the backend serves ($QT_QPA_PLATFORM
// "wayland" or "xcb"), unless the user chose its plugin: an overlay's coordinates and the
// backend's must be the same desktop's. Called before the application object is made.
void MatchToolkitToBackend();
// The clipboard keeper of the session's backend; null where the toolkit's clipboard serves.
std::unique_ptr<ClipboardKeeper> CreateNativeClipboardKeeper();

// Whether `p` offers everything the panel, the overlays and the editor use, and the text that
// says what it lacks.
bool OffersEveryService(const Platform& p);
QString MissingServicesText();
// What the command line says for a window capture where the desktop does not tell where its
// windows are.
QString WindowsUnknownText();

// The platform object the program was started with; set once by the program entry.
Platform& CurrentPlatform();
void SetCurrentPlatform(std::unique_ptr<Platform> platform);
bool HasCurrentPlatform();

} // namespace kvc::platform
