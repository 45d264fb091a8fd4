/*
 * Grabs the screen through KWin's ScreenShot2 D-Bus interface. The write end of a pipe goes out
 * with the CaptureWorkspace call, KWin writes raw pixels into it, and the reply gives their width,
 * height, stride and format. A reader thread drains the pipe while the blocking call waits. The
 * grabber fits the whole picture to the desktop layout and cuts requested rectangles from it.
 * After its first failure, it hands every later request to the fallback grabber.
 */
#include "kwin_screenshot.h"

#include "platform/picture_memory.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QVariantMap>

#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace kvc::platform::kwin {
namespace {

const QString kService = QStringLiteral("org.kde.KWin");
const QString kPath = QStringLiteral("/org/kde/KWin/ScreenShot2");
const QString kInterface = QStringLiteral("org.kde.KWin.ScreenShot2");

// Reads `fd` to its end on a thread of its own, so that KWin never waits on a full pipe while
// this side waits for its answer.
class PipeReader {
public:
    // The thread starts in the initialiser list, so fd_ and data_, which are declared before
    // thread_, are ready before run() touches them.
    explicit PipeReader(int fd) : fd_(fd), thread_([this] { run(); }) {}
    // Joining here keeps the thread from outliving fd_ and data_ when the caller returns early.
    ~PipeReader() { finish(); }
    // The bytes once the writing end is closed everywhere.
    QByteArray finish() {
        // Can be called again: a joined thread is not joined twice and the same bytes come back.
        if (thread_.joinable())
            thread_.join();
        return data_;
    }

private:
    void run() {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0)
                data_.append(buffer, n);
            else if (n == 0 || errno != EINTR)
                break;
        }
        ::close(fd_);
    }
    int fd_;
    QByteArray data_;
    std::thread thread_;
};

// The picture the results describe, in the bytes read from the pipe.
std::optional<QImage> PictureFrom(const QVariantMap& results, const QByteArray& bytes) {
    const int width = results.value(QStringLiteral("width")).toInt();
    const int height = results.value(QStringLiteral("height")).toInt();
    const int stride = results.value(QStringLiteral("stride")).toInt();
    const auto format = QImage::Format(results.value(QStringLiteral("format")).toInt());
    // Rejects bad sizes, a format outside the enum's range, or more rows than were read. Example:
    // 1920×1080 at stride 7680 needs 8294400 bytes.
    if (width <= 0 || height <= 0 || stride <= 0 || format <= QImage::Format_Invalid ||
        format >= QImage::NImageFormats || qint64(stride) * height > bytes.size())
        return std::nullopt;
    // Wraps the pipe's bytes without copying them; only the converted image is returned.
    const QImage view(reinterpret_cast<const uchar*>(bytes.constData()), width, height, stride,
                      format);
    return view.convertToFormat(QImage::Format_RGB32);
}

} // namespace

bool KWinOnSessionBus() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()->isServiceRegistered(kService).value();
}

std::optional<QImage> KWinWorkspacePicture(QString* why) {
    int fds[2];
    // O_CLOEXEC keeps both ends out of any child process.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        if (why)
            *why = QStringLiteral("no pipe for KWin's picture");
        return std::nullopt;
    }
    // Reading starts before the call because KWin may write more than the pipe holds before it
    // answers.
    PipeReader reader(fds[0]);
    QDBusMessage reply;
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, "CaptureWorkspace");
        const QVariantMap options{{QStringLiteral("include-cursor"), false},
                                  {QStringLiteral("native-resolution"), true}};
        call << options << QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]));
        ::close(fds[1]); // the message holds its own copy: the pipe ends once KWin closes it
        // Waits up to 30 s; the pipe reaches its end only after KWin closes its copy of the write
        // end.
        reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 30000);
    }
    const QByteArray bytes = reader.finish();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        if (why)
            *why = QStringLiteral("KWin gave no picture: ") + reply.errorMessage();
        return std::nullopt;
    }
    const auto results = qdbus_cast<QVariantMap>(reply.arguments().first());
    const std::optional<QImage> picture = PictureFrom(results, bytes);
    if (!picture && why)
        *why = QStringLiteral("KWin's picture could not be read");
    return picture;
}

namespace {

class KWinGrabber final : public ScreenGrabber {
public:
    KWinGrabber(QRect desktop, std::unique_ptr<ScreenGrabber> fallback)
        : desktop_(desktop), fallback_(std::move(fallback)) {}

    QImage grab(const QRect& rect) override {
        if (rect.isEmpty())
            return {};
        if (!refused_) {
            QString why;
            if (std::optional<QImage> whole = KWinWorkspacePicture(&why)) {
                QImage placed = *whole;
                // KWin's native-resolution picture may differ in size from desktop_; stretching it
                // makes its pixels match screen coordinates. For example, a 3840×2160 picture of a
                // 1920×1080 desktop is halved.
                if (placed.size() != desktop_.size())
                    placed = placed.scaled(desktop_.size(), Qt::IgnoreAspectRatio,
                                           Qt::SmoothTransformation);
                // The one picture stands for the whole desktop_, and rect is composed from it.
                return ComposePlaced(rect, {desktop_}, [&](int) { return placed; });
            }
            // Not granted to this program (or KWin failed): the portal from now on.
            qWarning("korvelant-capture: %s; the desktop portal is asked instead", qPrintable(why));
            // Set after any failure, not only a refusal, so KWin is not asked again during this
            // run.
            refused_ = true;
        }
        // With no fallback, an empty image.
        return fallback_ ? fallback_->grab(rect) : QImage();
    }

private:
    QRect desktop_;
    std::unique_ptr<ScreenGrabber> fallback_;
    bool refused_ = false;
};

} // namespace

std::unique_ptr<ScreenGrabber> CreateKWinGrabber(QRect desktop,
                                                 std::unique_ptr<ScreenGrabber> fallback) {
    return std::make_unique<KWinGrabber>(desktop, std::move(fallback));
}

} // namespace kvc::platform::kwin
