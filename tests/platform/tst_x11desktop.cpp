// Pinning and moving the window on a real X server (Xvfb), observed from a second connection the
// way a window manager sees them: EWMH requests to the root window and properties of the window.
#include "../support/XQueries.h"
#include "../support/XServer.h"

#include <platform/WindowPinning.h>

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr uint32_t everyDesktop = 0xFFFFFFFFu;
constexpr uint32_t currentDesktop = 2;

// A minimal window manager: it announces the EWMH features Qt asks about, maps and places windows
// as asked, and keeps the requests that clients send to the root window.
class WindowManagerView {
public:
    explicit WindowManagerView(const QByteArray& display)
    {
        m_c = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(m_c)) {
            xcb_disconnect(m_c);
            m_c = nullptr;
            return;
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        // Redirection is what makes a client a window manager: requests to the root reach only it.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        const std::vector<xcb_atom_t> supported = {atom("_NET_WM_STATE"), atom("_NET_WM_STATE_ABOVE"),
                                                   atom("_NET_WM_STATE_STAYS_ON_TOP"), atom("_NET_WM_DESKTOP"),
                                                   atom("_NET_WM_MOVERESIZE")};
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32,
                            uint32_t(supported.size()), supported.data());
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, 32,
                            1, &currentDesktop);
        xcb_flush(m_c);
    }
    ~WindowManagerView()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }
    bool connected() const { return m_c != nullptr; }

    // Once the application exists: answer map and configure requests as they come.
    void run()
    {
        m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_c), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { handleEvents(); });
        handleEvents();
    }

    void handleEvents()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            switch (event->response_type & 0x7f) {
            case XCB_MAP_REQUEST:
                xcb_map_window(m_c, reinterpret_cast<xcb_map_request_event_t*>(event)->window);
                break;
            case XCB_CONFIGURE_REQUEST: {
                const auto* request = reinterpret_cast<xcb_configure_request_event_t*>(event);
                const uint32_t values[] = {uint32_t(request->x), uint32_t(request->y), request->width, request->height};
                xcb_configure_window(m_c, request->window,
                                     XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                                         | XCB_CONFIG_WINDOW_HEIGHT,
                                     values);
                break;
            }
            case XCB_CLIENT_MESSAGE:
                m_messages.push_back(*reinterpret_cast<xcb_client_message_event_t*>(event));
                break;
            default:
                break;
            }
            free(event);
        }
        xcb_flush(m_c);
    }

    xcb_atom_t atom(const char* name) { return XQueries::atom(m_c, name); }

    // The data of every request of `type` about `window` received so far.
    QList<QList<uint32_t>> requests(const char* type, xcb_window_t window)
    {
        handleEvents();
        return XQueries::requests(m_messages, atom(type), window);
    }

    std::optional<uint32_t> cardinal(xcb_window_t window, const char* name)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, atom(name), XCB_ATOM_CARDINAL, 0, 1), nullptr);
        std::optional<uint32_t> value;
        if (reply && xcb_get_property_value_length(reply) >= 4)
            value = *static_cast<uint32_t*>(xcb_get_property_value(reply));
        free(reply);
        return value;
    }

private:
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    std::vector<xcb_client_message_event_t> m_messages;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

WindowManagerView* manager = nullptr;

bool asksAbove(const QList<QList<uint32_t>>& stateRequests, uint32_t action)
{
    const uint32_t above = manager->atom("_NET_WM_STATE_ABOVE");
    for (const QList<uint32_t>& data : stateRequests) {
        if (data[0] == action && (data[1] == above || data[2] == above))
            return true;
    }
    return false;
}

bool showAndWait(QWindow& window)
{
    window.resize(420, 600);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

}  // namespace

class TestX11Desktop : public QObject {
    Q_OBJECT

private slots:
    void pinningAsksForEveryDesktopAndAboveAndBack()
    {
        auto pinning = Platform::WindowPinning::system();
        QWindow window;
        QVERIFY(showAndWait(window));
        const auto id = xcb_window_t(window.winId());

        pinning->setPinned(&window, true);
        QTRY_VERIFY(!manager->requests("_NET_WM_DESKTOP", id).isEmpty());
        QCOMPARE(manager->requests("_NET_WM_DESKTOP", id).constLast().at(0), everyDesktop);
        QTRY_VERIFY(asksAbove(manager->requests("_NET_WM_STATE", id), 1));  // 1: add

        pinning->setPinned(&window, false);
        // Back to the desktop the user is on, not the first one.
        QTRY_COMPARE(manager->requests("_NET_WM_DESKTOP", id).size(), 2);
        QCOMPARE(manager->requests("_NET_WM_DESKTOP", id).constLast().at(0), currentDesktop);
        QTRY_VERIFY(asksAbove(manager->requests("_NET_WM_STATE", id), 0));  // 0: remove
        QVERIFY(window.isVisible());
    }

    void aWindowNotYetShownCarriesTheDesktop()
    {
        auto pinning = Platform::WindowPinning::system();
        QWindow window;
        window.create();
        // Retried: the server may answer this connection before it has handled the other one.
        pinning->setPinned(&window, true);
        QTRY_COMPARE(manager->cardinal(xcb_window_t(window.winId()), "_NET_WM_DESKTOP"), std::optional(everyDesktop));
        pinning->setPinned(&window, false);
        QTRY_COMPARE(manager->cardinal(xcb_window_t(window.winId()), "_NET_WM_DESKTOP"), std::optional(currentDesktop));
    }

    void backgroundDragLetsTheWindowManagerMoveTheWindow()
    {
        auto pinning = Platform::WindowPinning::system();
        QWindow window;
        QVERIFY(showAndWait(window));
        const auto id = xcb_window_t(window.winId());

        pinning->startMove(&window);
        QTRY_VERIFY(!manager->requests("_NET_WM_MOVERESIZE", id).isEmpty());
        QCOMPARE(manager->requests("_NET_WM_MOVERESIZE", id).constFirst().at(2), 8u);  // 8: move
    }
};

int main(int argc, char* argv[])
{
    XServer server;
    if (!server.startForThisProcess())
        return 1;
    WindowManagerView view(server.display());
    if (!view.connected()) {
        std::fprintf(stderr, "Xvfb took no connections on %s\n", server.display().constData());
        return 1;
    }
    manager = &view;  // before the application connects, so it sees what the manager supports
    QGuiApplication app(argc, argv);
    view.run();
    TestX11Desktop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11desktop.moc"
