/*
 * Talks to the X11 window manager over the xcb connection Qt already holds. Both public functions
 * begin by fetching that connection, which is null on other platforms, and look atoms up by name,
 * each at the cost of a round trip to the server. On X11 a move is requested only if the manager
 * lists it as supported; otherwise the caller gets false.
 */
#include "platform/nativewindow.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// xcb replies come from malloc, so they must go back through free, not delete.
struct FreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The 0 passed as only_if_exists makes the server create an unknown name, so XCB_ATOM_NONE here
// means that the request itself failed.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t rootOf(xcb_connection_t* c)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    return setup ? xcb_setup_roots_iterator(setup).data->root : xcb_window_t(XCB_WINDOW_NONE);
}

// Whether the window manager announces support for the atom.
bool managerSupports(xcb_connection_t* c, xcb_window_t root, xcb_atom_t wanted)
{
    const xcb_atom_t supported = atom(c, "_NET_SUPPORTED");
    // The length counts 32-bit units: at most 4096 atoms are read.
    std::unique_ptr<xcb_get_property_reply_t, FreeDeleter> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->type != XCB_ATOM_ATOM)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The reply's length is in bytes: 240 bytes hold 60 atoms.
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    for (int i = 0; i < count; ++i)
        if (atoms[i] == wanted)
            return true;
    return false;
}

} // namespace

bool startManagerMove(QWindow* window, QPoint pressGlobal)
{
    xcb_connection_t* c = connection();
    if (!window || !c)
        return window && window->startSystemMove(); // another platform: Qt's own way
    const xcb_window_t root = rootOf(c);
    const xcb_atom_t moveResize = atom(c, "_NET_WM_MOVERESIZE");
    if (root == XCB_WINDOW_NONE || moveResize == XCB_ATOM_NONE
        || !managerSupports(c, root, moveResize))
        return false;
    // X11 counts device pixels: at a ratio of 2, a press at (300, 200) is sent as (600, 400).
    const QPoint p = pressGlobal * window->devicePixelRatio();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = moveResize;
    message.data.data32[0] = std::uint32_t(p.x());
    message.data.data32[1] = std::uint32_t(p.y());
    message.data.data32[2] = 8; // _NET_WM_MOVERESIZE_MOVE
    message.data.data32[3] = 1; // the left button
    message.data.data32[4] = 1; // asked for by an application
    // The manager can only take the pointer once our implicit grab is gone.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    // Window managers listen on the root window with these two masks, so the message goes there
    // and names the window to move in its own field.
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    // True says that the request was sent, not that the manager acted on it.
    return true;
}

void clearManagerTitle(QWindow* window)
{
    xcb_connection_t* c = connection();
    if (!window || !c)
        return;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    for (const char* name : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"})
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, name), utf8, 8, 0, "");
    // The older WM_NAME is emptied too, for managers that read it instead.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(c);
}
