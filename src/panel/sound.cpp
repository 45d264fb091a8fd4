/*
 * Plays short feedback sounds: a click from the library's bundled resources and a sine tone
 * synthesized in memory. Both check for an audio output first; without one the click is skipped
 * and the tone only sleeps for its length, so callers keep the same timing.
 */
#include "sound.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QEventLoop>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <memory>

// Resources of a static library are registered by hand.
static void InitCoreResources() {
    Q_INIT_RESOURCE(panel);
}

namespace kvc {

bool HasAudioOutput() {
    return !QMediaDevices::audioOutputs().isEmpty();
}

void PlayClickSound() {
    if (!HasAudioOutput())
        return;
    // Created on the first click only, after the resources are registered, and then kept for the
    // rest of the run.
    static QSoundEffect* effect = [] {
        InitCoreResources();
        auto* e = new QSoundEffect;
        e->setSource(QUrl(QStringLiteral("qrc:/sounds/ClickX.wav")));
        return e;
    }();
    effect->play();
}

void PlayTone(int hz, int ms) {
    if (!HasAudioOutput()) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    QAudioFormat format;
    format.setSampleRate(22050);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    // Mono 16-bit at 22050 Hz: 200 ms gives 4410 samples, or 8820 bytes.
    const int count = 22050 * ms / 1000;
    QByteArray pcm(count * 2, Qt::Uninitialized);
    auto* samples = reinterpret_cast<qint16*>(pcm.data());
    for (int i = 0; i < count; ++i)
        samples[i] = qint16(12000 * std::sin(2 * M_PI * hz * i / 22050.0));
    QBuffer buffer(&pcm);
    buffer.open(QIODevice::ReadOnly);
    QAudioSink sink(QMediaDevices::defaultAudioOutput(), format);
    sink.start(&buffer);
    QEventLoop wait;
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    // Blocks the caller for the tone's length while the sink plays from the buffer, holding back
    // user input meanwhile.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    sink.stop();
}

} // namespace kvc
