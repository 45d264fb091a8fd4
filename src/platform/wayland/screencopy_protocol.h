#pragma once
// The client side of the wlroots screen-copy protocol (zwlr_screencopy_manager_v1, version 1):
// the interface tables libwayland marshals with, and the few requests the grabber sends; and of
// the outputs' place in the compositor's layout (zxdg_output_manager_v1, version 2). Written
// out by hand from the protocols' published interfaces, so the build needs no scanner run.

#include <wayland-client.h>

#include <cstdint>

namespace kvc::platform::wayland {

extern const wl_interface kScreencopyManagerInterface;
extern const wl_interface kScreencopyFrameInterface;

// The frame's events, in the protocol's order.
struct ScreencopyFrameListener {
    void (*buffer)(void* data, wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height,
                   uint32_t stride);
    void (*flags)(void* data, wl_proxy* frame, uint32_t flags);
    void (*ready)(void* data, wl_proxy* frame, uint32_t secondsHigh, uint32_t secondsLow,
                  uint32_t nanoseconds);
    void (*failed)(void* data, wl_proxy* frame);
    // Later versions' events; never sent to a version-1 binding.
    void (*damage)(void*, wl_proxy*, uint32_t, uint32_t, uint32_t, uint32_t);
    void (*linuxDmabuf)(void*, wl_proxy*, uint32_t, uint32_t, uint32_t);
    void (*bufferDone)(void*, wl_proxy*);
};
constexpr uint32_t kFrameYInvert = 1;

// A frame of `output` (the pointer drawn in when `withCursor`).
wl_proxy* CaptureOutput(wl_proxy* manager, wl_output* output, bool withCursor);
void CopyFrame(wl_proxy* frame, wl_buffer* buffer);
void DestroyFrame(wl_proxy* frame);
void DestroyManager(wl_proxy* manager);

extern const wl_interface kXdgOutputManagerInterface;
extern const wl_interface kXdgOutputInterface;
// The layout events of an xdg output, in the protocol's order.
struct XdgOutputListener {
    void (*logicalPosition)(void* data, wl_proxy* output, int32_t x, int32_t y);
    void (*logicalSize)(void* data, wl_proxy* output, int32_t width, int32_t height);
    void (*done)(void* data, wl_proxy* output);
    void (*name)(void* data, wl_proxy* output, const char* name);
    void (*description)(void* data, wl_proxy* output, const char* description);
};
wl_proxy* GetXdgOutput(wl_proxy* manager, wl_output* output);
void DestroyXdgOutput(wl_proxy* output);

} // namespace kvc::platform::wayland
