#pragma once
// The capture sound and the delay tones; silent when there is no audio output.

namespace kvc {

// Whether the sounds could be loaded at all (they are a module of their own, loaded on first use).
bool SoundsAvailable();
bool HasAudioOutput();
// Plays the capture click and returns at once.
void PlayClickSound();
// Plays a tone and returns when it has finished (waits `ms` even without audio output).
void PlayTone(int hz, int ms);

} // namespace kvc
