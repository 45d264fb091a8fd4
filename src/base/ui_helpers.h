#pragma once
// Helpers on windows, input and the event queue. Like the other system helpers none reports an
// error: each returns its neutral result (false, an empty rectangle, nothing) when it fails.

#include "platform/platform.h"

#include <QRect>
#include <QString>
#include <QStringList>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace kvc {

// Brings the window to the front and gives it the focus; true when it is the foreground window
// afterwards.
bool ForceForegroundWindow(platform::Platform& platform, platform::WindowId window);
bool ForceForegroundWindow(platform::Platform& platform, QWidget* form);
// Brings the modal dialog that is open, if any and if it is not `except`, in front of the
// program's other windows and gives it the focus.
void RaiseModalDialog(const QWidget* except = nullptr);
// Focuses the control when the application is active and the control does not have the focus.
void FocusIfActive(QWidget* control);
// Suspends painting of the control, or resumes it and repaints it with all its children.
void SetRedraw(QWidget* control, bool suspend);
// Drops every pending mouse (or keyboard) event of this program.
void FlushMouseMessages();
void FlushKeyboardMessages();
// Processes the pending events `n` times.
void PumpMessages(int n);
// A left button press and release at the current pointer position.
void SyntheticClick(platform::Platform& platform);
// Makes the form the active window with the pointer hidden meanwhile, waiting up to a second.
void ClickToForeground(platform::Platform& platform, QWidget* form, bool atOrigin);
void RaiseThreadPriority();
void RestoreThreadPriority();
// Writes a launcher for `target`; true when the link file exists afterwards.
bool CreateShellLink(platform::Platform& platform, const QString& target, const QString& linkFile,
                     const QStringList& arguments, const QString& description);
// Shows the dialog modally and returns its result. Over a full-desktop capture overlay, which
// holds the screen above every managed window, the dialog is stacked above the overlay and
// takes the keyboard; the overlay must have given up its own grabs first.
int ExecModalDialog(QDialog& dialog, QWidget* overlay = nullptr);
// A right-aligned row with a dialog's "確定" (the default button) and "取消" buttons; Cancel
// rejects the dialog, what OK does is the caller's.
QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel);
// Sizes `form` so that its client area is width x height, or the least its contents need when
// that is more (texts in another script or a larger font need more room).
void SetClientSize(QWidget* form, int width, int height);
// Puts `form` in the middle of `monitor`; an empty monitor leaves it where it is.
void CentreOnMonitor(QWidget* form, const QRect& monitor);
// The window's restored (normal) rectangle; empty without a window.
QRect GetNormalWindowRect(const QWidget* window);

// A message that may come at any moment (an overlay holding the input among them): a window that
// blocks nothing and goes when it is closed.
void ShowMessageThatBlocksNothing(bool error, const QString& title, const QString& text);

} // namespace kvc
