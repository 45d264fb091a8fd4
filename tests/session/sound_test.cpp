#include "session/sound.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace kvc;

// The sounds are found beside the program wherever it was built or installed; a tone takes its
// time whether or not there is anything to play it on, so delays keep their length.
TEST(Sound, TheModuleIsFoundAndAToneTakesItsTime) {
    EXPECT_TRUE(SoundsAvailable());
    QElapsedTimer clock;
    clock.start();
    PlayTone(800, 120);
    EXPECT_GE(clock.elapsed(), 100);
    PlayClickSound();
}
