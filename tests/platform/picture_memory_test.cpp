// The memory a screen grab is written into: chosen by whether the machine hands free pages back
// to a hypervisor, and whole and writable either way.
#include "platform/picture_memory.h"

#include <gtest/gtest.h>

using namespace kvc::platform;

TEST(PictureMemory, AMemoryBalloonThatReportsFreePagesIsRecognised) {
    struct Case {
        const char* device;
        const char* features;
        bool reports;
    } cases[] = {
        {"0x0005", "0110010100000000", true},  // balloon, free page reporting
        {"0x0005", "0110000100000000", false}, // balloon without it
        {"0x0001", "1100010110111011", false}, // a network device with the same bit
        {"0x0005", "01100", false},            // too short to say
        {"", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportsFreePages(c.device, c.features), c.reports) << c.device << c.features;
}

TEST(PictureMemory, EitherBackingGivesAWholeWritablePicture) {
    for (PictureBacking backing : {PictureBacking::HugePages, PictureBacking::PrefaultedPages})
        for (QSize size : {QSize(100, 100), QSize(3840, 2160)}) {
            QImage picture = NewRgb32Picture(size, backing);
            ASSERT_EQ(picture.size(), size);
            ASSERT_EQ(picture.format(), QImage::Format_RGB32);
            {
                // Written while another thread makes its pages present.
                const BackgroundPrefault prefault(picture, backing);
                picture.fill(0xff123456);
            }
            EXPECT_EQ(picture.pixel(size.width() - 1, size.height() - 1), 0xff123456u);
            const QImage copy = picture.copy(); // outlives the memory it came from
            picture = QImage();
            EXPECT_EQ(copy.pixel(0, 0), 0xff123456u);
        }
}
