// X11: the window's _NET_WM_STATE gets _NET_WM_STATE_SKIP_TASKBAR and ..._SKIP_PAGER. Qt
// keeps atoms it does not manage itself when it maps the window, so they are set while the
// window is still unmapped, at its show event; a window already on the screen asks the
// window manager instead.

#include "common/taskbar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace lyravo {
namespace {

// xcb allocates replies with malloc and leaves them to the caller, so the unique_ptr has to
// release them with free instead of delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    // The 0 (only_if_exists) lets the server create an atom it does not know yet. Waiting for the
    // reply costs one round trip for each name.
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// An event filter that is also a child of the window it watches, so it is deleted with the window.
// It interns the atoms once and uses them again at each show event.
class SkipTaskbar final : public QObject {
public:
    SkipTaskbar(QWidget& window, xcb_connection_t* connection)
        : QObject(&window)
        , connection_(connection)
        , state_(internAtom(connection, "_NET_WM_STATE"))
        , skipped_{internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                   internAtom(connection, "_NET_WM_STATE_SKIP_PAGER")} {
        window.installEventFilter(this);
        if (window.isVisible())
            askWindowManager(window);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            markUnmapped(*static_cast<QWidget*>(watched));
        // False lets the show event go on to the window.
        return false;
    }

private:
    void markUnmapped(QWidget& window) {
        // winId() creates the native window if there is none yet, so the property has something to
        // be set on.
        const auto id = static_cast<xcb_window_t>(window.winId());
        // The present list is read first because the write below replaces the whole property:
        // states set by others would be lost otherwise. The length counts 32-bit units, so up to
        // 1024 atoms are read.
        const std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, id, state_, XCB_ATOM_ATOM, 0, 1024),
            nullptr));
        QList<xcb_atom_t> atoms;
        // A property that is not set comes back with another type, and a failed request as a null
        // reply; the list then starts out empty.
        if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
            const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
            // The value length is in bytes: 12 bytes are three atoms.
            atoms = QList<xcb_atom_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
        }
        // A window shown again may still carry these states, and the check keeps the list from
        // growing with each show.
        for (xcb_atom_t atom : skipped_)
            if (!atoms.contains(atom))
                atoms.append(atom);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, state_, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(atoms.size()), atoms.constData());
        xcb_flush(connection_);
    }

    // The window manager's protocol for a window on the screen: add both states at once.
    void askWindowManager(QWidget& window) {
        constexpr uint32_t kAdd = 1;
        constexpr uint32_t kNormalSource = 1;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = static_cast<xcb_window_t>(window.winId());
        message.type = state_;
        message.data.data32[0] = kAdd;
        message.data.data32[1] = skipped_[0];
        message.data.data32[2] = skipped_[1];
        message.data.data32[3] = kNormalSource;
        // Window managers listen for such requests on the root window, which is why the message
        // goes there and names its subject in the window field.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        xcb_send_event(connection_, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_;
    xcb_atom_t state_;
    xcb_atom_t skipped_[2];
};

} // namespace

void keepOutOfTaskbar(QWidget& window) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    // The window owns the filter as its parent, so no pointer is kept here.
    new SkipTaskbar(window, x11->connection());
}

} // namespace lyravo
