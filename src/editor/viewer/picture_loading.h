#pragma once
// Opening a large picture quickly: a JPEG whose fitted view shows it at half its size or less is
// first decoded at a reduced scale (enough pixels for that view), then the whole picture is
// decoded on a worker thread for zooming in while the reduced one is shown.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

namespace kvc {

// The smallest scale in eighths (1 to 4; 8 for the whole picture) that still leaves at least
// `shown` pixels of a picture of `full` pixels, so the reduced picture is only ever made smaller
// on the screen.
int ReducedEighthsFor(const QSize& full, const QSize& shown);

// A picture decoded on a thread of its own, once started: the viewer decodes the reduced
// picture so while its window comes up, and the whole picture after its first frame, which
// then has the cores to itself. `done` is called on that thread when the decode has finished
// (successfully or not).
class BackgroundDecode {
public:
    BackgroundDecode(std::function<QImage()> decode, std::function<void()> done);
    ~BackgroundDecode(); // waits for the thread
    BackgroundDecode(const BackgroundDecode&) = delete;
    BackgroundDecode& operator=(const BackgroundDecode&) = delete;

    void start(); // again: nothing more

    // Hands the picture over (null when the bytes could not be read), waiting for the worker,
    // or decoding here when it was never started; only once.
    QImage take();

private:
    std::function<QImage()> decode_;
    std::function<void()> done_;
    bool started_ = false;
    QImage picture_;
    std::thread worker_;
};

} // namespace kvc
