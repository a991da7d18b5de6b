/*
 * Counts pictures drawn to X11 windows and credits them to the process that owns each window. The
 * constructor puts a damage object on each existing child of the root, and readEvents() adds and
 * drops windows as create and destroy events arrive. Damage rectangles pass through a window's
 * bands, and when those report a picture, the total for the window's PID grows. Both the socket
 * notifier and of() drain the same event queue.
 */
#include "picture_count.h"

#include "bench/XDamage.h"

#include <QSocketNotifier>

#include <cstdlib>
#include <cstring>
#include <xcb/damage.h>
#include <xcb/xcb.h>

PictureCount::PictureCount(const QString &display) {
    const bench::DamageConnection c = bench::connectForDamage(display);
    m_connection = c.connection;
    m_damageNotify = c.damageNotify;
    if (!c.ready)
        return;
    const char *name = "_NET_WM_PID";
    if (xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr)) {
        m_pidAtom = atom->atom;
        std::free(atom);
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    // The windows there already (a side started before this count).
    if (xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root), nullptr)) {
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            watch(children[i]);
        std::free(tree);
    }
    // The damage requests from watch() may still sit in the output buffer, and no reply is awaited
    // that would push them out.
    xcb_flush(m_connection);
    m_notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
    m_ready = true;
}

PictureCount::~PictureCount() {
    // The notifier goes first because disconnecting closes the descriptor it watches.
    m_notifier.reset();
    xcb_disconnect(m_connection);
}

void PictureCount::watch(quint32 window) {
    Window w;
    w.damage = xcb_generate_id(m_connection);
    // Raw rectangles are reported one event per drawing, without the damage having to be
    // subtracted between events.
    xcb_damage_create(m_connection, w.damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    m_windows.insert(window, w);
}

qint64 PictureCount::pidOf(quint32 window) {
    if (m_pidAtom == 0)
        return 0;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    if (!reply)
        return 0;
    qint64 pid = 0;
    // The length is in bytes, so a missing or empty property leaves the PID at 0, meaning unknown.
    if (xcb_get_property_value_length(reply) >= 4)
        pid = *static_cast<const quint32 *>(xcb_get_property_value(reply));
    std::free(reply);
    return pid;
}

void PictureCount::readEvents() {
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The top bit marks events sent by another client; masking it leaves the plain type.
        const quint8 type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            watch(reinterpret_cast<xcb_create_notify_event_t *>(event)->window);
        } else if (type == XCB_DESTROY_NOTIFY) {
            m_windows.remove(reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window);
        } else if (type == m_damageNotify) {
            const auto *damage = reinterpret_cast<xcb_damage_notify_event_t *>(event);
            auto it = m_windows.find(damage->drawable);
            if (it != m_windows.end()) {
                const xcb_rectangle_t &area = damage->area;
                if (it->bands.drawn(area.x, area.y, area.width, area.height, damage->timestamp)) {
                    // Looked up again on each picture until it is known, then kept, which saves a
                    // round trip.
                    if (it->pid == 0)
                        it->pid = pidOf(damage->drawable);
                    if (it->pid == 0) {
                        ++it->unattributed;
                    } else {
                        // If three pictures came before the PID was readable, the fourth adds 1 +
                        // 3 = 4.
                        m_pictures[it->pid] += 1 + it->unattributed;
                        it->unattributed = 0;
                    }
                }
            }
        }
        std::free(event);
    }
    xcb_flush(m_connection);
}

qint64 PictureCount::of(qint64 pid) {
    // Waiting for a reply can move events from the socket into xcb's queue, where the notifier
    // won't see them, so drain it before reading the total.
    readEvents();
    return m_pictures.value(pid);
}
