/*
 * Loads the separate sound module on first use and sends the click and the tones through its
 * entries. Without the module or an audio output, every sound does nothing, but a tone still waits
 * its full length, so delays keep their timing.
 */
#include "sound.h"

#include "platform/program_launch.h"

#include <QThread>

namespace kvc {
namespace {

// The entries of the sound module, found once; all null when it cannot be loaded, and the
// program is then silent.
struct SoundModule {
    bool (*hasOutput)() = nullptr;
    void (*click)() = nullptr;
    void (*tone)(int, int) = nullptr;
};

const SoundModule& Sounds() {
    // A function-local static, so the lookup runs once, on the first call.
    static const SoundModule module = [] {
        const std::string path = platform::ExecutableFolder() + '/' + KVC_SOUND_MODULE;
        SoundModule m;
        m.hasOutput =
            reinterpret_cast<bool (*)()>(platform::ModuleFunction(path, "kvc_sound_has_output"));
        m.click = reinterpret_cast<void (*)()>(platform::ModuleFunction(path, "kvc_sound_click"));
        m.tone =
            reinterpret_cast<void (*)(int, int)>(platform::ModuleFunction(path, "kvc_sound_tone"));
        // One missing entry discards all three, so the single check on hasOutput also covers click
        // and tone.
        if (!m.hasOutput || !m.click || !m.tone)
            m = SoundModule();
        return m;
    }();
    return module;
}

} // namespace

bool SoundsAvailable() {
    return Sounds().hasOutput != nullptr;
}

bool HasAudioOutput() {
    return Sounds().hasOutput && Sounds().hasOutput();
}

void PlayClickSound() {
    if (HasAudioOutput())
        Sounds().click();
}

void PlayTone(int hz, int ms) {
    if (HasAudioOutput())
        Sounds().tone(hz, ms);
    else
        QThread::msleep(static_cast<unsigned long>(ms));
}

} // namespace kvc
