#pragma once
// Whether the program is in the middle of a command (a capture, a screen tool, a dialog of the
// panel's). While it is, a new command is refused; the guard clears the state again on every
// way out of a command, a thrown error included.

namespace kvc {

class BusyState {
public:
    bool busy() const { return busy_; }

private:
    friend class BusyGuard;
    bool busy_ = false;
};

// Marks the program busy for its lifetime, then puts back what was there before: a dialog
// opened over a running command leaves it running.
class BusyGuard {
public:
    explicit BusyGuard(BusyState& state) : state_(state), before_(state.busy_) {
        state_.busy_ = true;
    }
    ~BusyGuard() { state_.busy_ = before_; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
    // Whether the program was busy already when the guard was taken.
    bool wasBusy() const { return before_; }

private:
    BusyState& state_;
    bool before_;
};

// What a capture command does while the program is busy.
enum class BusyResponse { ShowEditorWithMessage, Ignore };
BusyResponse BusyRule(bool hasCaptureEditor, bool busyMessageShown);

} // namespace kvc
