/*
 * Size arithmetic for the resize, canvas and selection-size dialogs, with no windows involved. It
 * parses the standard-size list, fits a box to a picture's aspect and couples typed width and
 * height. It also places a selection of a given size and maps a 3 x 3 anchor to horizontal and
 * vertical placements.
 */
#include "size_rules.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace kvc {

QStringList StandardSizeItems() {
    return {QCoreApplication::translate("kvc::TResizeImage", "<挑選一個標準尺寸>"),
            QStringLiteral("120 x 90"),
            QStringLiteral("160 x 120"),
            QStringLiteral("200 x 150"),
            QStringLiteral("320 x 240"),
            QStringLiteral("640 x 480"),
            QStringLiteral("800 x 600"),
            QStringLiteral("1024 x 768"),
            QStringLiteral("1200 x 900"),
            QStringLiteral("1280 x 1024"),
            QStringLiteral("1600 x 1200")};
}

QSize ParseStandardSize(QString item) {
    // Removing the mark before parsing lets "640 x 480 (Last Use)" give 640 x 480.
    item.remove(QRegularExpression(QStringLiteral(" \\(last use\\)"),
                                   QRegularExpression::CaseInsensitiveOption));
    // The text is split at the first 'x'. Without one, both sides take their defaults, so "abc"
    // gives 800 x 600.
    const qsizetype x = item.indexOf(QLatin1Char('x'));
    bool okW = false, okH = false;
    const int w = item.left(x < 0 ? 0 : x).trimmed().toInt(&okW);
    const int h = (x < 0 ? QString() : item.mid(x + 1)).trimmed().toInt(&okH);
    return {okW ? w : 800, okH ? h : 600};
}

QSize FitInsideKeepingAspect(QSize box, QSize picture) {
    const double w0 = std::max(picture.width(), 2), h0 = std::max(picture.height(), 2);
    int width = box.width(), height = box.height();
    // The box side with more room per picture pixel is the one reduced. For a box of 800 x 600 and
    // a picture of 1000 x 500, 0.8 is less than 1.2, so height = round(800 * 500 / 1000) = 400,
    // giving 800 x 400.
    if (width / w0 > height / h0)
        width = int(std::lround(height * w0 / h0));
    else
        height = int(std::lround(width * h0 / w0));
    return {std::max(width, 1), std::max(height, 1)};
}

QSize StandardSizeFields(QSize chosen, QSize picture) {
    const QSize fit = FitInsideKeepingAspect(chosen, picture);
    // A 2 x 1000 picture fitted to 120 x 90 gives width round(90 * 2 / 1000) = 0. The fit raises
    // it to 1 and this line raises it to 5, giving 5 x 90.
    return {std::max(fit.width(), 5), std::max(fit.height(), 5)};
}

int CoupledHeight(int width, QSize picture) {
    // A width of 400 on a 1000 x 500 picture gives 200. A picture with no width gives 0.
    return picture.width() > 0
               ? int(std::lround(double(width) * picture.height() / picture.width()))
               : 0;
}

int CoupledWidth(int height, QSize picture) {
    return picture.height() > 0
               ? int(std::lround(double(height) * picture.width() / picture.height()))
               : 0;
}

QRect SelectionOfSize(QSize wanted, QSize picture, std::optional<QPoint> currentTopLeft) {
    const int width = wanted.width(), height = wanted.height();
    int left, top, right, bottom;
    if (currentTopLeft) {
        // The selection keeps its size and slides back inside the picture. For an 800 x 600
        // picture and 300 x 200 wanted at (600, 500): right is 800 and left 500, bottom is 600 and
        // top 400.
        right = std::min(currentTopLeft->x() + width, picture.width());
        left = std::max(0, right - width);
        bottom = std::min(currentTopLeft->y() + height, picture.height());
        top = std::max(0, bottom - height);
    } else {
        // Centring halves with integer division. A picture 801 wide and a width of 300 give left
        // 250.
        left = (picture.width() - width) / 2;
        top = (picture.height() - height) / 2;
        right = left + width;
        bottom = top + height;
    }
    // The two-corner QRect constructor is inclusive, hence the minus one on the far edges.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

std::pair<imaging::Place, imaging::Place> AnchorPlacement(int anchor) {
    using imaging::Place;
    if (anchor < 1 || anchor > 9)
        anchor = 5;
    // Anchors count row by row. Anchor 6 is column 2, row 1, which gives End horizontally and
    // Centre vertically. Anchors 0 or 10 become 5, which is centred both ways.
    const int column = (anchor - 1) % 3, row = (anchor - 1) / 3;
    auto place = [](int i) { return i == 0 ? Place::Start : i == 2 ? Place::End : Place::Centre; };
    return {place(column), place(row)};
}

} // namespace kvc
