// The sounds, played through the toolkit's audio output. Loaded by the program the first time a
// sound is asked for; the entries are plain functions so that nothing else crosses the module's
// edge.
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QEventLoop>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include <cmath>

#define KVC_SOUND_ENTRY extern "C" __attribute__((visibility("default")))

KVC_SOUND_ENTRY bool kvc_sound_has_output() {
    return !QMediaDevices::audioOutputs().isEmpty();
}

KVC_SOUND_ENTRY void kvc_sound_click() {
    static QSoundEffect* effect = [] {
        auto* e = new QSoundEffect;
        e->setSource(QUrl(QStringLiteral("qrc:/sounds/ClickX.wav")));
        return e;
    }();
    effect->play();
}

KVC_SOUND_ENTRY void kvc_sound_tone(int hz, int ms) {
    QAudioFormat format;
    format.setSampleRate(22050);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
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
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    sink.stop();
}
