#pragma once
// Texts the user sees that more than one form shows. Each goes through the translation
// function with the program's own Chinese text as the source (written out at each call, so
// that the translation tools find it), so a translation can be added without touching the
// code; texts of one form live with that form.

#include <QCoreApplication>
#include <QString>

namespace kvc::texts {

// The program's name: window titles, the tray hint, message boxes.
inline QString ProgramTitle() {
    return QStringLiteral("Korvelant Capture");
}
inline QString EditorTitle() {
    return QCoreApplication::translate("kvc::texts", "Korvelant 編輯器");
}
inline QString UnrecognisedFormat() {
    return QCoreApplication::translate("kvc::texts", "無法識別的格式!");
}
inline QString UnrecognisedDroppedFormat() {
    return QCoreApplication::translate(
        "kvc::texts",
        "無法識別的格式!\n如果此圖像是從  Web 瀏覽器中拖入的，請確定下載進程是已完成的。");
}
// The program's home page, which the about box opens.
inline const QString kHomePage = QStringLiteral("https://www.korvelant.org/capture/");
inline QString BusyMessage() {
    return QCoreApplication::translate("kvc::texts", "在 Korvelant 編輯器關閉前無法進行螢幕擷取!");
}
inline QString ClipboardRefused() {
    return QCoreApplication::translate("kvc::texts", "無法將圖像複製到剪貼簿。");
}
// A desktop that tells no program where its windows are (a Wayland compositor without an
// interface for it): the window captures cannot work there.
inline QString WindowsUnknownQuestion() {
    return QCoreApplication::translate(
        "kvc::texts", "此桌面不讓程式知道視窗的位置，所以無法擷取視窗。\n要改用矩形範圍擷取嗎？");
}
// A desktop that lets no program send pointer or key input: the scrolling capture cannot work.
inline QString NoScrollInput() {
    return QCoreApplication::translate("kvc::texts",
                                       "此桌面不讓程式送出捲動和按鍵，所以無法擷取捲動視窗。");
}
// A delivery that broke off on an unexpected error; the picture opens in the editor.
inline QString DeliveryInterrupted() {
    return QCoreApplication::translate("kvc::texts", "輸出圖像時發生錯誤。");
}
inline QString ScrollCaptureCapped() {
    return QCoreApplication::translate("kvc::texts",
                                       "捲動內容超過圖像大小上限，只擷取了上限以內的部分。");
}
inline QString ScreenUnreadable() {
    return QCoreApplication::translate("kvc::texts", "無法讀取螢幕畫面。");
}

} // namespace kvc::texts
