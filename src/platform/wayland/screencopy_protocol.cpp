#include "screencopy_protocol.h"

namespace kvc::platform::wayland {
namespace {

// Argument types of every message, as libwayland reads them: one entry per argument, the
// interface of an object or new-id argument, null for the others.
const wl_interface* kTypes[] = {
    nullptr, // 0-3: plain numbers
    nullptr,
    nullptr,
    nullptr,
    &kScreencopyFrameInterface, // 4-6: capture_output (new frame, cursor, output)
    nullptr,
    &wl_output_interface,
    &wl_buffer_interface, // 7: copy (buffer)
    &kXdgOutputInterface, // 8-9: get_xdg_output (new xdg output, output)
    &wl_output_interface,
};

const wl_message kManagerRequests[] = {
    {"capture_output", "nio", kTypes + 4},
    {"capture_output_region", "nioiiii", kTypes + 4}, // not sent
    {"destroy", "", kTypes + 0},
};

const wl_message kFrameRequests[] = {
    {"copy", "o", kTypes + 7},
    {"destroy", "", kTypes + 0},
    {"copy_with_damage", "2o", kTypes + 7},
};

const wl_message kFrameEvents[] = {
    {"buffer", "uuuu", kTypes + 0},   {"flags", "u", kTypes + 0},
    {"ready", "uuu", kTypes + 0},     {"failed", "", kTypes + 0},
    {"damage", "2uuuu", kTypes + 0},  {"linux_dmabuf", "3uuu", kTypes + 0},
    {"buffer_done", "3", kTypes + 0},
};

const wl_message kXdgManagerRequests[] = {
    {"destroy", "", kTypes + 0},
    {"get_xdg_output", "no", kTypes + 8},
};
const wl_message kXdgOutputRequests[] = {
    {"destroy", "", kTypes + 0},
};
const wl_message kXdgOutputEvents[] = {
    {"logical_position", "ii", kTypes + 0},
    {"logical_size", "ii", kTypes + 0},
    {"done", "", kTypes + 0},
    {"name", "2s", kTypes + 0},
    {"description", "2s", kTypes + 0},
};

} // namespace

const wl_interface kXdgOutputManagerInterface = {"zxdg_output_manager_v1", 2, 2,
                                                 kXdgManagerRequests,      0, nullptr};
const wl_interface kXdgOutputInterface = {"zxdg_output_v1",   2, 1,
                                          kXdgOutputRequests, 5, kXdgOutputEvents};

wl_proxy* GetXdgOutput(wl_proxy* manager, wl_output* output) {
    return wl_proxy_marshal_flags(manager, 1, &kXdgOutputInterface, wl_proxy_get_version(manager),
                                  0, nullptr, output);
}

void DestroyXdgOutput(wl_proxy* output) {
    wl_proxy_marshal_flags(output, 0, nullptr, wl_proxy_get_version(output),
                           WL_MARSHAL_FLAG_DESTROY);
}

const wl_interface kScreencopyManagerInterface = {
    "zwlr_screencopy_manager_v1", 3, 3, kManagerRequests, 0, nullptr};
const wl_interface kScreencopyFrameInterface = {
    "zwlr_screencopy_frame_v1", 3, 3, kFrameRequests, 7, kFrameEvents};

wl_proxy* CaptureOutput(wl_proxy* manager, wl_output* output, bool withCursor) {
    return wl_proxy_marshal_flags(manager, 0, &kScreencopyFrameInterface,
                                  wl_proxy_get_version(manager), 0, nullptr,
                                  int32_t(withCursor ? 1 : 0), output);
}

void CopyFrame(wl_proxy* frame, wl_buffer* buffer) {
    wl_proxy_marshal_flags(frame, 0, nullptr, wl_proxy_get_version(frame), 0, buffer);
}

void DestroyFrame(wl_proxy* frame) {
    wl_proxy_marshal_flags(frame, 1, nullptr, wl_proxy_get_version(frame), WL_MARSHAL_FLAG_DESTROY);
}

void DestroyManager(wl_proxy* manager) {
    wl_proxy_marshal_flags(manager, 2, nullptr, wl_proxy_get_version(manager),
                           WL_MARSHAL_FLAG_DESTROY);
}

} // namespace kvc::platform::wayland
