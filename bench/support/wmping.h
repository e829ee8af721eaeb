#pragma once

// The window manager's side of the X protocol, for benchmarks of what the user feels: maps of
// top-level windows, _NET_WM_PING messages sent to a window and their answers (the longest
// wait for one is the longest time the window could not react), and keys sent to a window.

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/types.h>

namespace vg::bench {

class Display {
public:
    Display() {
        int screen = 0;
        c_ = xcb_connect(nullptr, &screen);
        if (xcb_connection_has_error(c_))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
        for (; it.rem && screen > 0; --screen)
            xcb_screen_next(&it);
        root_ = it.data->root;
        // Maps of top-level windows; ping answers come to the root with StructureNotify.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        protocols_ = atom("WM_PROTOCOLS");
        ping_ = atom("_NET_WM_PING");
        pid_ = atom("_NET_WM_PID");
        name_ = atom("_NET_WM_NAME");
        xcb_flush(c_);
    }
    ~Display() { xcb_disconnect(c_); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    bool ok() const { return !xcb_connection_has_error(c_); }
    xcb_connection_t* connection() const { return c_; }
    xcb_window_t root() const { return root_; }

    // The next event, or null after `timeoutMs`.
    xcb_generic_event_t* next(double timeoutMs) {
        if (xcb_generic_event_t* e = xcb_poll_for_event(c_))
            return e;
        pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
        if (poll(&p, 1, int(std::max(0.0, timeoutMs))) <= 0)
            return nullptr;
        return xcb_poll_for_event(c_);
    }

    // A top-level window of process `pid`.
    bool isWindowOf(xcb_window_t w, pid_t pid) {
        const std::string p = property(w, pid_);
        return p.size() >= 4 && *reinterpret_cast<const uint32_t*>(p.data()) == uint32_t(pid);
    }

    // A top-level window of process `pid` with the main window's title.
    bool isMainWindow(xcb_window_t w, pid_t pid, const char* title = "Вестград 2008") {
        return isWindowOf(w, pid) && property(w, name_) == title;
    }

    void sendPing(xcb_window_t w, uint32_t serial) {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = protocols_;
        ev.data.data32[0] = ping_;
        ev.data.data32[1] = XCB_CURRENT_TIME;
        ev.data.data32[2] = w;
        ev.data.data32[3] = serial;
        xcb_send_event(c_, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
        xcb_flush(c_);
    }

    // A key pressed and released on a window, as the keyboard's focus would deliver it.
    void sendKey(xcb_window_t w, uint8_t keycode) {
        for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
            xcb_key_press_event_t ev{};
            ev.response_type = type;
            ev.detail = keycode;
            ev.time = XCB_CURRENT_TIME;
            ev.root = root_;
            ev.event = w;
            ev.child = XCB_NONE;
            ev.same_screen = 1;
            xcb_send_event(c_, 1, w, type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char*>(&ev));
        }
        xcb_flush(c_);
    }

    // The serial of a ping answer, or 0.
    uint32_t pingAnswer(const xcb_generic_event_t* e) const {
        if ((e->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return 0;
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
        return m->type == protocols_ && m->data.data32[0] == ping_ ? m->data.data32[3] : 0;
    }

private:
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    }
    std::string property(xcb_window_t w, xcb_atom_t a) {
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, a, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
        std::string v;
        if (r)
            v.assign(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
        free(r);
        return v;
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t protocols_ = 0, ping_ = 0, pid_ = 0, name_ = 0;
};

} // namespace vg::bench
