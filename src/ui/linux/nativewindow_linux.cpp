#include "ui/nativewindow.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct FreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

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
    std::unique_ptr<xcb_get_property_reply_t, FreeDeleter> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->type != XCB_ATOM_ATOM)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    for (int i = 0; i < count; ++i)
        if (atoms[i] == wanted)
            return true;
    return false;
}

// Watches the X events of one window for a press of a mouse button. Not
// for its focus-in: the manager hands the focus to the owner itself when
// the modal window is minimised.
class BlockedActivationFilter final : public QObject, public QAbstractNativeEventFilter
{
public:
    BlockedActivationFilter(xcb_window_t window, QObject* context, std::function<void()> call)
        : QObject(context)
        , m_window(window)
        , m_call(std::move(call))
    {
        if (xcb_connection_t* c = connection()) {
            constexpr char name[] = "XInputExtension";
            std::unique_ptr<xcb_query_extension_reply_t, FreeDeleter> reply(
                xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr));
            if (reply && reply->present)
                m_inputOpcode = reply->major_opcode;
        }
        qGuiApp->installNativeEventFilter(this);
    }
    ~BlockedActivationFilter() override
    {
        if (qGuiApp)
            qGuiApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        const auto kind = e->response_type & ~0x80;
        if ((kind == XCB_BUTTON_PRESS
             && reinterpret_cast<const xcb_button_press_event_t*>(e)->event == m_window)
            || isInputExtensionPress(e)) {
            // Not from inside the filter: the call may show and raise windows.
            QTimer::singleShot(0, this, [this] { m_call(); });
        }
        return false; // Qt still sees the event
    }

private:
    // Qt takes the pointer through the input extension (XI2): its presses
    // come as generic events. Their fixed part, from the protocol: the event
    // kind at byte 8 (2 bytes), the event window at byte 24.
    bool isInputExtensionPress(const xcb_generic_event_t* e) const
    {
        constexpr std::uint16_t ButtonPress = 4; // XI_ButtonPress
        if ((e->response_type & ~0x80) != XCB_GE_GENERIC || m_inputOpcode == 0)
            return false;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(e);
        if (bytes[1] != m_inputOpcode)
            return false;
        std::uint16_t kind = 0;
        std::uint32_t window = 0;
        std::memcpy(&kind, bytes + 8, sizeof kind);
        std::memcpy(&window, bytes + 24, sizeof window);
        return kind == ButtonPress && window == m_window;
    }

    xcb_window_t m_window;
    std::function<void()> m_call;
    std::uint8_t m_inputOpcode = 0;
};

} // namespace

void watchBlockedActivation(QWindow* window, QObject* context, std::function<void()> onActivation)
{
    if (!window || !context || !connection())
        return;
    new BlockedActivationFilter(xcb_window_t(window->winId()), context, std::move(onActivation));
}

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
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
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
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(c);
}
