/*
 * Owns one xcb connection and what is learned when it opens: the screen, which extensions answer
 * in a usable version, and a cache of atoms. Open connects and probes; the services then send
 * requests through c() and wait with reply, which counts and frees any error so that none stays
 * queued. sync, roundTrip and dropQueued close off a batch of requests sent without waiting, and
 * watchEvents ties the socket to the Qt event loop for connections whose events are read.
 */
#include "x11_connection.h"

#include <QAbstractEventDispatcher>

#include <xcb/randr.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace kvc::platform::x11 {

std::shared_ptr<XConnection> XConnection::Open() {
    int screenNumber = 0;
    // A null display name means the DISPLAY variable; screenNumber receives the screen that it
    // names.
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return nullptr;
    }
    std::shared_ptr<XConnection> x(new XConnection);
    x->c_ = c;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps to that screen; it.rem ends the walk early when the setup lists fewer screens.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    x->screen_ = it.data;
    // Returning here drops x, whose destructor disconnects c.
    if (!x->screen_)
        return nullptr;

    // Presence comes from xcb's cached QueryExtension data, so each extension is asked about at
    // most once per connection.
    auto present = [c](xcb_extension_t* ext) {
        const xcb_query_extension_reply_t* r = xcb_get_extension_data(c, ext);
        return r && r->present;
    };
    x->hasShm_ = present(&xcb_shm_id);
    x->hasShape_ = present(&xcb_shape_id);
    x->hasXTest_ = present(&xcb_test_id);
    if (present(&xcb_xfixes_id)) {
        // Asks for XFixes 4.0; any major version from 1 upward is accepted.
        const auto v = x->reply(xcb_xfixes_query_version_reply, xcb_xfixes_query_version(c, 4, 0));
        x->hasXFixes_ = v && v->major_version >= 1;
    }
    if (present(&xcb_randr_id)) {
        const auto v = x->reply(xcb_randr_query_version_reply, xcb_randr_query_version(c, 1, 5));
        // RandR counts only from 1.5: a reply of 1.4 leaves it off, while 1.5 or 2.0 turns it on.
        x->hasRandr_ = v && (v->major_version > 1 || v->minor_version >= 5);
    }
    if (x->hasShm_) {
        // Shm stays on only when its version query is answered.
        const auto v = x->reply(xcb_shm_query_version_reply, xcb_shm_query_version(c));
        x->hasShm_ = v != nullptr;
    }
    return x;
}

XConnection::~XConnection() {
    if (c_)
        xcb_disconnect(c_);
}

xcb_atom_t XConnection::atom(const char* name) {
    const QByteArray key(name);
    // Each name costs one round trip the first time; later calls read the map.
    if (auto it = atoms_.find(key); it != atoms_.end())
        return it->second;
    // With only_if_exists 0, the server creates the atom if it does not exist yet.
    const auto r = reply(xcb_intern_atom_reply, xcb_intern_atom(c_, 0, uint16_t(key.size()), name));
    // A failed intern is cached as XCB_ATOM_NONE as well, so it is never asked for again.
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    atoms_[key] = a;
    return a;
}

QByteArray XConnection::property(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type,
                                 uint32_t maxLongs) {
    // Reads from offset 0 without deleting, up to maxLongs 32-bit units; a longer value is cut off
    // there, and a property of another type comes back with no bytes.
    const auto r =
        reply(xcb_get_property_reply, xcb_get_property(c_, 0, w, prop, type, 0, maxLongs));
    return PropertyValue(r.get());
}

QByteArray XConnection::PropertyValue(const xcb_get_property_reply_t* r) {
    // XCB_ATOM_NONE as the type means the property does not exist on the window.
    if (!r || r->type == XCB_ATOM_NONE)
        return {};
    const int len = xcb_get_property_value_length(r);
    return QByteArray(static_cast<const char*>(xcb_get_property_value(r)), len);
}

std::unique_ptr<QSocketNotifier> XConnection::watchEvents(std::function<bool()> drain) {
    auto notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
    // Both connections use the notifier as their context object, so they end when it is destroyed.
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                     [drain] { drain(); });
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, notifier.get(),
                         [drain, dispatcher] {
                             // An event handled here may have ended what the loop waits for:
                             // the loop must look again before it sleeps.
                             if (drain())
                                 dispatcher->wakeUp();
                         });
    return notifier;
}

void XConnection::sync() {
    // GetInputFocus is a cheap request whose reply can arrive only after every earlier request was
    // handled.
    reply(xcb_get_input_focus_reply, xcb_get_input_focus(c_));
    dropQueued();
}

void XConnection::roundTrip() {
    reply(xcb_get_input_focus_reply, xcb_get_input_focus(c_));
}

void XConnection::dropQueued() {
    while (xcb_generic_event_t* ev = xcb_poll_for_queued_event(c_)) {
        // A response type of 0 marks an error; events are dropped without being counted.
        if (ev->response_type == 0)
            ++errors_;
        free(ev);
    }
}

} // namespace kvc::platform::x11
