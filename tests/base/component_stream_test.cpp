/*
 * Tests the writer and reader of a tagged binary stream for TProgramSettings. WriteComponent turns
 * the settings into bytes, ReadComponent fills a settings object from bytes and reports success,
 * and ColorToIdent and IdentToColor map colours to names and back. The helpers build the expected
 * bytes by hand, so each expectation spells out the layout: a signature, the class name, an empty
 * second name, one record per property, then two closing zero bytes. Each record is a
 * one-byte-length name followed by a tag byte and its payload. Write tests look for exact records
 * in the output, round-trip tests read written bytes back and compare, and read tests feed
 * hand-built streams that must be accepted or rejected.
 */
#include "base/settings/component_stream.h"
#include "base/settings/program_settings.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace kvc;

namespace {

// One length byte then the bytes, so it only fits names of up to 255 bytes; for example "SkinNO"
// becomes the byte 6 followed by the six letters.
QByteArray ShortString(const QByteArray& s) {
    return char(s.size()) + s;
}
// Four bytes, lowest first: 32768 becomes 00 80 00 00, the layout the stream uses for 32-bit
// values and long text lengths.
QByteArray Int32LE(qint32 v) {
    QByteArray out(4, '\0');
    qToLittleEndian(v, out.data());
    return out;
}
// A property record: the name as a short string, then the caller's tag byte and payload with
// nothing between them.
QByteArray Record(const QByteArray& name, const QByteArray& value) {
    return ShortString(name) + value;
}
// A stream of the settings class holding just `records`.
QByteArray Stream(const QByteArray& records, const QByteArray& cls = "TProgramSettings") {
    // Two zero bytes close the stream; the "missing end of children" case shows that dropping just
    // the last one makes the reader fail.
    return QByteArray("TPF0") + ShortString(cls) + ShortString("") + records + QByteArray(2, '\0');
}
QByteArray Written(TProgramSettings& s) {
    return WriteComponent(s);
}

} // namespace

// Settings built with 96 must write SkinNO first and CaptionAlign last, both with the one-byte
// integer tag and the value 0.
TEST(ComponentStreamWrite, DefaultsStartAndEndAsTheFormatFixes) {
    TProgramSettings s(96);
    const QByteArray out = Written(s);
    const QByteArray head = QByteArray("TPF0") + ShortString("TProgramSettings") + ShortString("") +
                            Record("SkinNO", QByteArray("\x02\x00", 2));
    EXPECT_TRUE(out.startsWith(head));
    EXPECT_TRUE(
        out.endsWith(Record("CaptionAlign", QByteArray("\x02\x00", 2)) + QByteArray(2, '\0')));
    // Empty texts are skipped entirely.
    EXPECT_FALSE(out.contains(ShortString("lastSaveAsPath")));
    EXPECT_FALSE(out.contains(ShortString("TemplateList")));
    // A text with a one-byte length, tag 6: the length 4, then ".png".
    EXPECT_TRUE(out.contains(Record("NewImageSaveFormat", QByteArray("\x06\x04.png"))));
    // A style set: tag 11, each member name as a short string, and an empty name as the
    // terminator, 9 bytes in all (1 + 1 + 6 + 1).
    EXPECT_TRUE(out.contains(Record("CaptionFontStyle", QByteArray("\x0B\x06"
                                                                   "fsBold\x00",
                                                                   9))));
}

TEST(ComponentStreamWrite, ValuesUseTheSmallestOrNamedTag) {
    struct Case {
        const char* what;
        std::function<void(TProgramSettings&)> set;
        QByteArray expected;
    };
    // The writer picks the narrowest integer tag that holds the value. -128..127 take one byte,
    // and -129 and 128 take two bytes little-endian (-129 is 0xFF7F, stored 7F FF). 32768, one
    // above the 16-bit maximum, takes four. Colours with a name are written as identifiers and
    // other colours as 32-bit integers, and style sets list their members in a fixed order.
    const std::vector<Case> cases = {
        {"int8 upper bound", [](auto& s) { s.LastRed = 127; }, Record("LastRed", "\x02\x7F")},
        {"int8 lower bound", [](auto& s) { s.LastRed = -128; },
         Record("LastRed", QByteArray("\x02\x80", 2))},
        {"-129 needs 16 bits", [](auto& s) { s.LastRed = -129; },
         Record("LastRed", QByteArray("\x03\x7F\xFF", 3))},
        {"128 needs 16 bits", [](auto& s) { s.LastRed = 128; },
         Record("LastRed", QByteArray("\x03\x80\x00", 3))},
        {"32768 needs 32 bits", [](auto& s) { s.LastRed = 32768; },
         Record("LastRed", QByteArray("\x04") + Int32LE(32768))},
        {"bool false", [](auto& s) { s.AudioNotification = false; },
         Record("AudioNotification", "\x08")},
        {"named colour", [](auto& s) { s.CaptionBorderColor = clRed; },
         Record("CaptionBorderColor", QByteArray("\x07") + ShortString("clRed"))},
        {"system colour", [](auto& s) { s.CaptionBKColor = TColor(0x8000000F); },
         Record("CaptionBKColor", QByteArray("\x07") + ShortString("clBtnFace"))},
        {"unnamed colour as int32", [](auto& s) { s.EditorBackgroundColor = 0xC8C8C8; },
         Record("EditorBackgroundColor", QByteArray("\x04") + Int32LE(0xC8C8C8))},
        {"empty style set", [](auto& s) { s.CaptionFontStyle = 0; },
         Record("CaptionFontStyle", QByteArray("\x0B\x00", 2))},
        {"all styles in order", [](auto& s) { s.CaptionFontStyle = 15; },
         Record("CaptionFontStyle", QByteArray("\x0B") + ShortString("fsBold") +
                                        ShortString("fsItalic") + ShortString("fsUnderline") +
                                        ShortString("fsStrikeOut") + QByteArray(1, '\0'))},
    };
    // Each case starts from default settings so only the changed property differs; contains()
    // finds the record anywhere in the output, so the cases do not depend on property order.
    for (const Case& c : cases) {
        TProgramSettings s;
        c.set(s);
        EXPECT_TRUE(Written(s).contains(c.expected)) << c.what;
    }
}

TEST(ComponentStreamWrite, TextTagDependsOnItsCharacters) {
    const QString cjk = QStringLiteral("D:\\截圖資料夾\\");
    const QString accented = QStringLiteral("C:\\Users\\José\\Pictures\\");
    const QString longAscii = QString(300, QLatin1Char('a'));
    const QString ascii255 = QString(255, QLatin1Char('b'));

    struct Case {
        QString text;
        QByteArray expected;
    };
    // Expected wide form for the CJK path: tag 0x12, the count of UTF-16 code units (9 here), then
    // each unit low byte first, 18 bytes in all.
    QByteArray wide("\x12");
    wide += Int32LE(qint32(cjk.size()));
    for (QChar c : cjk)
        wide += char(c.unicode() & 0xFF), wide += char(c.unicode() >> 8);
    // The accented path takes tag 0x14 with a byte count, not a character count: 23 characters but
    // 24 UTF-8 bytes, because é needs two. Plain ASCII uses tag 6 with a one-byte length up to 255
    // characters, and tag 0x0C with a four-byte length beyond that, as the 300-character case
    // shows.
    const std::vector<Case> cases = {
        {cjk, wide},
        {accented,
         QByteArray("\x14") + Int32LE(qint32(accented.toUtf8().size())) + accented.toUtf8()},
        {longAscii, QByteArray("\x0C") + Int32LE(300) + longAscii.toLatin1()},
        {ascii255, QByteArray("\x06\xFF") + ascii255.toLatin1()},
    };
    for (const Case& c : cases) {
        TProgramSettings s;
        s.lastSaveAsPath = c.text;
        EXPECT_TRUE(Written(s).contains(Record("lastSaveAsPath", c.expected))) << c.text.size();
        // Reading back into fresh settings proves each tag is decoded to the same text, not just
        // written.
        TProgramSettings back;
        ASSERT_TRUE(ReadComponent(Written(s), back));
        EXPECT_EQ(back.lastSaveAsPath, c.text);
    }
}

// The source is built with 120 and the target with 96, so equality holds only if the stream
// carries every property, including ones the two constructions set differently. The values cover a
// large negative integer, CJK text with CR LF, a partial style set, clNone and a false bool.
TEST(ComponentStreamRoundTrip, EveryPropertySurvives) {
    TProgramSettings s(120);
    s.SkinNO = 4;
    s.DelayBeforeCapture = 600;
    s.EditorBackgroundColor = 0x123456;
    s.WatermarkX = -100000;
    s.TemplateList = QStringLiteral("$Y\r\n截圖_#\r\n");
    s.CaptionFontStyle = fsItalic | fsStrikeOut;
    s.CaptionFontColor = clNone;
    s.Maximized = false;
    TProgramSettings back(96);
    ASSERT_TRUE(ReadComponent(WriteComponent(s), back));
    EXPECT_EQ(back, s);
}

// Empty texts are not written at all, so the reader keeps its own defaults: clearing a text does
// not survive a save and load.
TEST(ComponentStreamRoundTrip, EmptyTextReadsBackAsDefault) {
    TProgramSettings s;
    s.FilenameTemplate.clear();
    s.CaptionFontName.clear();
    s.NewImageSaveFormat.clear();
    TProgramSettings back;
    ASSERT_TRUE(ReadComponent(WriteComponent(s), back));
    EXPECT_EQ(back.FilenameTemplate, QStringLiteral("$Y-$M-$D_$H$N$S"));
    EXPECT_EQ(back.CaptionFontName, QStringLiteral("Arial"));
    EXPECT_EQ(back.NewImageSaveFormat, QStringLiteral(".png"));
}

// Each stream is read into settings built with 96, then checked on a single property.
TEST(ComponentStreamRead, AcceptsWhatTheFormatAllows) {
    struct Case {
        const char* what;
        QByteArray data;
        std::function<bool(const TProgramSettings&)> check;
    };
    // Accepted inputs include property and colour names in any letter case and a colour as a
    // 16-bit integer. They also include a bool as the identifier False, a 16-bit tag for a small
    // value, and a flag byte before the class name, with or without the bytes that follow it.
    // UTF-8 or Big5 bytes inside single-byte and long texts are accepted too.
    const std::vector<Case> cases = {
        {"names match in any case", Stream(Record("skinno", "\x02\x03")),
         [](auto& s) { return s.SkinNO == 3; }},
        {"named colour in any case",
         Stream(Record("CaptionBKColor", QByteArray("\x07") + ShortString("CLYELLOW"))),
         [](auto& s) { return s.CaptionBKColor == 0x00FFFF; }},
        {"colour as integer", Stream(Record("CaptionBKColor", "\x03\x34\x12")),
         [](auto& s) { return s.CaptionBKColor == 0x1234; }},
        {"bool as identifier",
         Stream(Record("Maximized", QByteArray("\x07") + ShortString("False"))),
         [](auto& s) { return !s.Maximized; }},
        {"16-bit tag for a small value",
         Stream(Record("DelayBeforeCapture", QByteArray("\x03\x05\x00", 3))),
         [](auto& s) { return s.DelayBeforeCapture == 5; }},
        {"flags prefix is skipped",
         QByteArray("TPF0\xF0", 5) + ShortString("TProgramSettings") + ShortString("") +
             Record("SkinNO", "\x02\x01") + QByteArray(2, '\0'),
         [](auto& s) { return s.SkinNO == 1; }},
        {"flags prefix with index",
         QByteArray("TPF0\xF2\x02\x07", 7) + ShortString("TProgramSettings") + ShortString("") +
             Record("SkinNO", "\x02\x01") + QByteArray(2, '\0'),
         [](auto& s) { return s.SkinNO == 1; }},
        {"UTF-8 in a single-byte text",
         Stream(Record("CaptionFontName", "\x06\x06\xE5\xAE\x8B\xE9\xAB\x94")),
         [](auto& s) { return s.CaptionFontName == QStringLiteral("宋體"); }},
        {"Big5 in a single-byte text",
         Stream(Record("CaptionFontName", QByteArray("\x06\x06\xB2\xD3\xA9\xFA\xC5\xE9", 8))),
         [](auto& s) { return s.CaptionFontName == QStringLiteral("細明體"); }},
        {"Big5 in a long text",
         Stream(Record("AutoOutputFolder",
                       QByteArray("\x0C", 1) + Int32LE(4) + QByteArray("\xA4\xA4\xA4\xE5", 4))),
         [](auto& s) { return s.AutoOutputFolder == QStringLiteral("中文"); }},
        {"unmentioned properties keep defaults", Stream(QByteArray()),
         [](auto& s) { return s == TProgramSettings(96); }},
    };
    // ASSERT stops at the first stream that fails to parse, since checking its property would then
    // be meaningless.
    for (const Case& c : cases) {
        TProgramSettings s(96);
        ASSERT_TRUE(ReadComponent(c.data, s)) << c.what;
        EXPECT_TRUE(c.check(s)) << c.what;
    }
}

// Each stream must make ReadComponent return false. The cases cover framing (empty, signature
// only, wrong signature, another class name, truncation, the missing final zero) and records whose
// tag does not fit the property's type. They also cover identifiers that name no colour or style,
// an unsupported tag, and lengths that are negative or reach past the end of the data.
TEST(ComponentStreamRead, RejectsBrokenStreams) {
    TProgramSettings good;
    const QByteArray valid = WriteComponent(good);
    struct Case {
        const char* what;
        QByteArray data;
    };
    const std::vector<Case> cases = {
        {"empty", QByteArray()},
        {"signature only", QByteArray("TPF0")},
        {"wrong signature", QByteArray("TPF1") + valid.mid(4)},
        {"other class", Stream(QByteArray(), "TTextBoardSettings")},
        {"unknown property", Stream(Record("FutureOption", "\x09"))},
        {"int where bool belongs", Stream(Record("Maximized", "\x02\x01"))},
        {"bool where int belongs", Stream(Record("SkinNO", "\x09"))},
        {"text where int belongs", Stream(Record("SkinNO", "\x06\x01x"))},
        {"unknown colour name",
         Stream(Record("CaptionBKColor", QByteArray("\x07") + ShortString("clPlaid")))},
        {"identifier for an int",
         Stream(Record("SkinNO", QByteArray("\x07") + ShortString("clRed")))},
        {"unknown style member",
         Stream(Record("CaptionFontStyle", QByteArray("\x0B") + ShortString("fsShadow") + '\0'))},
        {"unsupported tag", Stream(Record("SkinNO", "\x05" + QByteArray(10, '\0')))},
        {"text length past the end",
         Stream(Record("CaptionFontName", QByteArray("\x0C") + Int32LE(1000) + "abc"))},
        {"negative length", Stream(Record("CaptionFontName", QByteArray("\x14") + Int32LE(-5)))},
        {"wide length past the end",
         Stream(Record("CaptionFontName", QByteArray("\x12") + Int32LE(0x7FFFFFFF)))},
        {"truncated mid-file", valid.left(valid.size() / 2)},
        {"missing end of children", valid.left(valid.size() - 1)},
        {"random bytes", QByteArray::fromHex("5450463012deadbeef00ff7f")},
    };
    for (const Case& c : cases) {
        TProgramSettings s;
        EXPECT_FALSE(ReadComponent(c.data, s)) << c.what;
    }
}

// ColorToIdent returns the name for a known colour and an empty array otherwise; IdentToColor
// matches names in any case, stores the colour through its reference and returns true.
TEST(ComponentStreamColours, NamesAndValuesMapBothWays) {
    EXPECT_EQ(ColorToIdent(0xFFFFFF), QByteArray("clWhite"));
    EXPECT_EQ(ColorToIdent(TColor(0x8000001E)), QByteArray("clMenuBar"));
    EXPECT_EQ(ColorToIdent(clNone), QByteArray("clNone"));
    EXPECT_TRUE(ColorToIdent(TColor(0x80000019)).isEmpty()); // index 25 has no name
    EXPECT_TRUE(ColorToIdent(0xC8C8C8).isEmpty());
    TColor c = 0;
    EXPECT_TRUE(IdentToColor("clmoneygreen", c));
    EXPECT_EQ(c, 0xC0DCC0);
}
