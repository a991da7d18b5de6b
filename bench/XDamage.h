#pragma once

// A connection to a private X server that hears of the top-level windows made on it and can watch
// their drawing (the DAMAGE extension), for benchmarks that time or count what whole processes
// put on the screen. Header-only: bench programs link xcb and xcb-damage themselves.
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace bench {

struct DamageConnection {
    xcb_connection_t *connection = nullptr;
    uint8_t damageNotify = 0; // the event type of a damage notification
    bool ready = false;       // the extension is there and the root's new windows are heard of
};

// Connects to `display` and asks to hear of every window made on its root. The connection is the
// caller's to disconnect (also when not ready).
inline DamageConnection connectForDamage(const QString &display) {
    DamageConnection c;
    c.connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(c.connection))
        return c;
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(c.connection, &xcb_damage_id);
    if (!damage || !damage->present)
        return c;
    xcb_damage_query_version_reply_t *version = xcb_damage_query_version_reply(
        c.connection,
        xcb_damage_query_version(c.connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr);
    if (!version)
        return c;
    std::free(version);
    c.damageNotify = uint8_t(damage->first_event + XCB_DAMAGE_NOTIFY);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c.connection)).data->root;
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t selected =
        xcb_change_window_attributes_checked(c.connection, root, XCB_CW_EVENT_MASK, &events);
    if (xcb_generic_error_t *error = xcb_request_check(c.connection, selected)) {
        std::free(error);
        return c;
    }
    c.ready = true;
    return c;
}

} // namespace bench
