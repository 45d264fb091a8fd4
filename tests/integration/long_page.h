#pragma once
// A long web page for the browser tests: twenty coloured blocks of 300 pixels with a line of
// text every 20 pixels, so every screen has texture and the colour at the left edge says which
// block a row belongs to.

#include <QFile>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

namespace kvc::xtest {

inline const QStringList kBlockColours = {"e6194b", "3cb44b", "ffe119", "4363d8", "f58231",
                                          "911eb4", "46f0f0", "f032e6", "bcf60c", "fabebe",
                                          "008080", "e6beff", "9a6324", "fffac8", "800000",
                                          "aaffc3", "808000", "ffd8b1", "000075", "808080"};
inline constexpr int kBlock = 300;

// Twenty coloured blocks with a line of text every 20 pixels; `header` adds a bar that stays
// at the top of the view while the page scrolls under it.
inline QString WriteLongPage(const QTemporaryDir& dir, bool header = false) {
    QString html = QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Long Page</title><style>"
        "html,body{margin:0;padding:0} div.b{height:300px;padding-left:40px;"
        "font:16px/20px monospace;overflow:hidden}"
        "#h{position:fixed;top:0;left:0;right:0;height:48px;background:#223344;color:#fff;"
        "font:20px/48px sans-serif;padding-left:12px}</style></head><body>");
    if (header)
        html += QStringLiteral("<div id=\"h\">A header that stays</div><div style=\"height:48px\">"
                               "</div>");
    int line = 0;
    for (int b = 0; b < kBlockColours.size(); ++b) {
        html += QStringLiteral("<div class=\"b\" style=\"background:#%1\">").arg(kBlockColours[b]);
        for (int j = 0; j < 15; ++j, ++line)
            html += QStringLiteral("Line %1 of block %2: %3<br>")
                        .arg(line)
                        .arg(b)
                        .arg(QString(line % 37 + 5, QChar('a' + j % 10)));
        html += QStringLiteral("</div>");
    }
    html += QStringLiteral("</body></html>");
    const QString path = dir.filePath(header ? "header.html" : "page.html");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(html.toUtf8());
    return path;
}

// Chromium's command line for `url` in the fresh profile `profile`, its window at `window`:
// nothing that hides its bars (the information bar about the sandbox flag shows, as it does
// for anyone who starts it so); an app window when `app`, the document interface when
// `debuggingPort`.
inline QStringList ChromiumArguments(const QString& profile, const QString& url,
                                     const QRect& window, bool app, bool debuggingPort) {
    QStringList args = {
        "--no-sandbox",
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-gpu",
        "--user-data-dir=" + profile,
        QStringLiteral("--window-position=%1,%2").arg(window.x()).arg(window.y()),
        QStringLiteral("--window-size=%1,%2").arg(window.width()).arg(window.height()),
        app ? "--app=" + url : url};
    if (debuggingPort)
        args << "--remote-debugging-port=0";
    return args;
}

} // namespace kvc::xtest
