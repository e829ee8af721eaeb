#pragma once

// Real input for a program on the X display, as the keyboard and the mouse make it: key
// presses and releases through the XTEST extension, delivered by the server to the window with
// the input focus. A character without a key in the server's keyboard map (Cyrillic letters on
// a Latin map) gets a key code of its own, bound before the program starts, as a second layout
// would give it one: a code without symbols, or one of the multimedia keys nobody presses here.

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <unistd.h>
#include <vector>

namespace vg::bench {

namespace keysym {
constexpr uint32_t Return = 0xff0d, Escape = 0xff1b, Tab = 0xff09, BackSpace = 0xff08, Home = 0xff50,
                   End = 0xff57, PageDown = 0xff56, PageUp = 0xff55, Up = 0xff52, Down = 0xff54,
                   ShiftL = 0xffe1, ControlL = 0xffe3;
} // namespace keysym

class Keyboard {
public:
    // Binds free key codes to the characters of `extra` that have none.
    Keyboard(xcb_connection_t* c, xcb_window_t root, const QString& extra = {}) : c_(c), root_(root) {
        const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c_, &xcb_test_id);
        ok_ = xtest && xtest->present;
        readMap();
        std::vector<uint32_t> missing;
        for (const QChar ch : extra) {
            const uint32_t sym = symOf(ch);
            if (!keys_.count(sym) && std::find(missing.begin(), missing.end(), sym) == missing.end())
                missing.push_back(sym);
        }
        for (const uint32_t sym : missing) {
            if (free_.empty()) {
                ok_ = false;
                break;
            }
            const uint8_t code = free_.back();
            free_.pop_back();
            std::vector<xcb_keysym_t> syms(std::size_t(perCode_), 0);
            syms[0] = sym;
            xcb_change_keyboard_mapping(c_, 1, code, perCode_, syms.data());
            keys_[sym] = {code, false};
        }
        xcb_flush(c_);
    }
    bool ok() const { return ok_; }

    // The X keysym of a character: Latin-1 as itself, the rest as Unicode keysyms.
    static uint32_t symOf(QChar ch) {
        const uint32_t u = ch.unicode();
        return (u >= 0x20 && u <= 0x7e) || (u >= 0xa0 && u <= 0xff) ? u : 0x01000000u | u;
    }

    // A key pressed and released, with Control (and Shift) held when asked.
    void key(uint32_t sym, bool control = false) {
        const auto at = keys_.find(sym);
        if (at == keys_.end())
            return;
        if (control)
            press(keys_[keysym::ControlL].code, true);
        if (at->second.shifted)
            press(keys_[keysym::ShiftL].code, true);
        press(at->second.code, true);
        press(at->second.code, false);
        if (at->second.shifted)
            press(keys_[keysym::ShiftL].code, false);
        if (control)
            press(keys_[keysym::ControlL].code, false);
        xcb_flush(c_);
    }
    void type(const QString& text) {
        for (const QChar ch : text)
            key(symOf(ch));
    }
    bool has(QChar ch) const { return keys_.count(symOf(ch)) > 0; }

    // The pointer moved to a place of the screen.
    void moveTo(int x, int y) {
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, int16_t(x), int16_t(y), 0);
        xcb_flush(c_);
    }

private:
    struct Key {
        uint8_t code = 0;
        bool shifted = false;
    };
    void press(uint8_t code, bool down) {
        xcb_test_fake_input(c_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    void readMap() {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* r = xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, uint8_t(count)), nullptr);
        if (!r) {
            ok_ = false;
            return;
        }
        perCode_ = r->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
        for (int k = 0; k < count; ++k) {
            const auto code = uint8_t(setup->min_keycode + k);
            for (int s = 0; s < std::min<int>(perCode_, 2); ++s) {
                const xcb_keysym_t sym = syms[k * perCode_ + s];
                if (sym && !keys_.count(sym))
                    keys_[sym] = {code, s == 1};
            }
            bool spare = true;
            for (int s = 0; s < perCode_; ++s) {
                const xcb_keysym_t sym = syms[k * perCode_ + s];
                spare = spare && (!sym || (sym >= 0x1008FE00 && sym <= 0x1008FFFF)); // XF86 media keys
            }
            if (spare)
                free_.push_back(code);
        }
        free(r);
    }

    xcb_connection_t* c_;
    xcb_window_t root_;
    bool ok_ = false;
    uint8_t perCode_ = 1;
    std::map<uint32_t, Key> keys_;
    std::vector<uint8_t> free_;
};

} // namespace vg::bench
