// A Wayland client can neither read the pointer outside its own windows nor draw it into a
// picture: the position is where this program last put it (where the user works before that),
// and it moves through the virtual pointer where there is one.
#include "virtual_input.h"

namespace kvc::platform::wayland {
namespace {

class WaylandCursor final : public Cursor {
public:
    WaylandCursor(std::function<QPoint()> start, VirtualInput* input)
        : start_(std::move(start)), input_(input) {}
    QPoint position() const override {
        return input_ && input_->position() ? *input_->position() : start_();
    }
    void setPosition(const QPoint& p) override {
        if (input_)
            input_->movePointer(p);
    }
    std::optional<CursorImage> image() const override { return std::nullopt; }
    bool visible() const override { return false; }

private:
    std::function<QPoint()> start_;
    VirtualInput* input_;
};

} // namespace

std::unique_ptr<Cursor> CreateWaylandCursor(std::function<QPoint()> start, VirtualInput* input) {
    return std::make_unique<WaylandCursor>(std::move(start), input);
}

} // namespace kvc::platform::wayland
