#include "browserengine_win.h"

#include "config/siteaddresses.h"

#include <QMetaObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <windows.h>
#include <exdisp.h>
#include <exdispid.h>
#include <mshtml.h>
#include <ole2.h>
#include <oleidl.h>

#include <memory>

class WebBrowserView;

namespace {

// COM interfaces have no virtual destructors: COM objects end in their own
// Release (delete this, of the complete type), never through a base pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// What the control talks to: its client site, in-place site and frame (a
// hidden control needs no menus, borders or status line), and the sink of
// its events. Reference counted by COM; its view lets go of it on destruction.
class ControlHost final : public IOleClientSite,
                          public IOleInPlaceSite,
                          public IOleInPlaceFrame,
                          public IDispatch
{
public:
    ControlHost(WebBrowserView* view, HWND window)
        : m_view(view)
        , m_window(window)
    {
    }
    void detach() { m_view = nullptr; }
    void setBrowser(IUnknown* browser) { m_browser = browser; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (riid == IID_IUnknown || riid == IID_IOleClientSite)
            *out = static_cast<IOleClientSite*>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite)
            *out = static_cast<IOleInPlaceSite*>(this);
        else if (riid == IID_IOleInPlaceUIWindow || riid == IID_IOleInPlaceFrame)
            *out = static_cast<IOleInPlaceFrame*>(this);
        else if (riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2)
            *out = static_cast<IDispatch*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    // IOleClientSite
    HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (of the site and of the frame)
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override
    {
        if (!out)
            return E_POINTER;
        *out = m_window;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc,
                                               LPRECT position, LPRECT clip,
                                               LPOLEINPLACEFRAMEINFO info) override
    {
        if (!frame || !doc || !position || !clip || !info)
            return E_POINTER;
        *frame = static_cast<IOleInPlaceFrame*>(this);
        AddRef();
        *doc = nullptr;
        GetClientRect(m_window, position);
        *clip = *position;
        info->fMDIApp = FALSE;
        info->hwndFrame = m_window;
        info->haccel = nullptr;
        info->cAccelEntries = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceUIWindow and IOleInPlaceFrame: a hidden control has no
    // borders, menus or status line to negotiate.
    HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override
    {
        return INPLACE_E_NOTOOLSPACE;
    }
    HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IDispatch: the control's events (DWebBrowserEvents2).
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (count)
            *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                     EXCEPINFO*, UINT*) override;

private:
    // Whether an event's frame argument is the page itself, not a frame in it.
    bool isTopFrame(const VARIANT& frame) const;

    ULONG m_references = 1;
    WebBrowserView* m_view;
    HWND m_window;
    IUnknown* m_browser = nullptr; // not held: the view holds the control
};

#pragma GCC diagnostic pop

QString toQString(BSTR text)
{
    return text ? QString::fromWCharArray(text, int(SysStringLen(text))) : QString();
}

QVariant toQVariant(const VARIANT& value)
{
    switch (value.vt) {
    case VT_BOOL:
        return value.boolVal != VARIANT_FALSE;
    case VT_I4:
        return int(value.lVal);
    case VT_R8:
        return value.dblVal;
    case VT_BSTR:
        return toQString(value.bstrVal);
    default:
        return {};
    }
}

template <typename T>
void release(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

} // namespace

class WebBrowserView final : public QWidget
{
    Q_OBJECT
public:
    explicit WebBrowserView(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_DontShowOnScreen);
    }
    ~WebBrowserView() override;

    // Makes the control; false (and logged) when the system cannot.
    bool createControl();
    void navigate(const QUrl& url);
    void runJavaScript(const QString& script, std::function<void(const QVariant&)> result);

    // From the control's events, on the user-interface thread. Queued: a
    // receiver may delete the view, which must not happen inside the call.
    void finished(bool ok)
    {
        QMetaObject::invokeMethod(this, [this, ok] { Q_EMIT loadFinished(ok); },
                                  Qt::QueuedConnection);
    }
    void committed(const QUrl& url)
    {
        QMetaObject::invokeMethod(this, [this, url] { Q_EMIT urlChanged(url); },
                                  Qt::QueuedConnection);
    }

Q_SIGNALS:
    void loadFinished(bool ok);
    void urlChanged(const QUrl& url);

private:
    bool failed(const char* step, HRESULT result);

    bool m_oleInitialized = false;
    HWND m_window = nullptr;
    ControlHost* m_host = nullptr;
    IOleObject* m_object = nullptr;
    IWebBrowser2* m_browser = nullptr;
    IConnectionPoint* m_events = nullptr;
    DWORD m_cookie = 0;
};

namespace {

bool ControlHost::isTopFrame(const VARIANT& frame) const
{
    if (frame.vt != VT_DISPATCH || !frame.pdispVal || !m_browser)
        return false;
    IUnknown* identity = nullptr;
    if (FAILED(frame.pdispVal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))))
        return false;
    const bool top = identity == m_browser;
    identity->Release();
    return top;
}

namespace {

// Sets an event's by-reference cancel flag.
void cancelEvent(const VARIANT& cancel)
{
    if (cancel.vt == (VT_BYREF | VT_BOOL) && cancel.pboolVal)
        *cancel.pboolVal = VARIANT_TRUE;
}

} // namespace

HRESULT ControlHost::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                            EXCEPINFO*, UINT*)
{
    if (!m_view || !params)
        return S_OK;
    // The arguments come last to first.
    const UINT n = params->cArgs;
    switch (id) {
    case DISPID_DOCUMENTCOMPLETE: // (frame, address)
        if (n >= 2 && isTopFrame(params->rgvarg[n - 1]))
            m_view->finished(true);
        break;
    case DISPID_NAVIGATEERROR: // (frame, address, target, status, cancel)
        // The control's own error page then replaces the page, which is
        // what the music's stop address relies on: it is not cancelled.
        if (n >= 5 && isTopFrame(params->rgvarg[n - 1]))
            m_view->finished(false);
        break;
    case DISPID_NAVIGATECOMPLETE2: // (frame, address)
        if (n >= 2 && isTopFrame(params->rgvarg[n - 1])) {
            const VARIANT& address = params->rgvarg[n - 2];
            const VARIANT* v = address.vt == (VT_BYREF | VT_VARIANT) ? address.pvarVal : &address;
            if (v && v->vt == VT_BSTR)
                m_view->committed(QUrl(toQString(v->bstrVal)));
        }
        break;
    // The box is never seen: nothing it loads may open a window of its own or
    // ask the user to save a file, and it goes nowhere but to web addresses.
    case DISPID_NEWWINDOW2: // (window, cancel)
        if (n >= 2)
            cancelEvent(params->rgvarg[n - 2]);
        break;
    case DISPID_NEWWINDOW3: // (window, cancel, flags, context, address)
        if (n >= 5)
            cancelEvent(params->rgvarg[n - 2]);
        break;
    case DISPID_FILEDOWNLOAD: // (shown in the control, cancel)
        if (n >= 2) {
            const VARIANT& shown = params->rgvarg[n - 1];
            // A page the control shows itself also comes through here: only
            // a real download (the save question) is cancelled.
            if (shown.vt == VT_BOOL && shown.boolVal == VARIANT_FALSE)
                cancelEvent(params->rgvarg[n - 2]);
        }
        break;
    case DISPID_BEFORENAVIGATE2: // (frame, address, flags, target, post data, headers, cancel)
        if (n >= 7) {
            const VARIANT& address = params->rgvarg[n - 2];
            const VARIANT* v = address.vt == (VT_BYREF | VT_VARIANT) ? address.pvarVal : &address;
            const QString to = v && v->vt == VT_BSTR ? toQString(v->bstrVal) : QString();
            if (to != QStringLiteral("about:blank") && !isWebAddress(to.toStdString()))
                cancelEvent(params->rgvarg[n - 7]);
        }
        break;
    default:
        break;
    }
    return S_OK;
}

} // namespace

bool WebBrowserView::failed(const char* step, HRESULT result)
{
    qWarning("kivo: the system's web control cannot be used: %s failed (0x%08lx)", step,
             static_cast<unsigned long>(result));
    return false;
}

bool WebBrowserView::createControl()
{
    // The control is an apartment-threaded OLE object: the user-interface
    // thread's apartment (Qt's own start normally made it already).
    const HRESULT ole = OleInitialize(nullptr);
    if (FAILED(ole) && ole != RPC_E_CHANGED_MODE)
        return failed("OleInitialize", ole);
    m_oleInitialized = SUCCEEDED(ole);

    // A native child of the view's own window, which is never shown.
    const HWND parent = reinterpret_cast<HWND>(winId());
    m_window = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 800, 600,
                               parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!m_window)
        return failed("CreateWindowEx", HRESULT_FROM_WIN32(GetLastError()));
    m_host = new ControlHost(this, m_window);

    HRESULT hr = CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                  reinterpret_cast<void**>(&m_object));
    if (FAILED(hr))
        return failed("CoCreateInstance(CLSID_WebBrowser)", hr);
    if (FAILED(hr = m_object->SetClientSite(m_host)))
        return failed("SetClientSite", hr);
    RECT area;
    GetClientRect(m_window, &area);
    if (FAILED(hr = m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, m_host, 0, m_window, &area)))
        return failed("DoVerb(OLEIVERB_INPLACEACTIVATE)", hr);
    if (FAILED(hr = m_object->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&m_browser))))
        return failed("QueryInterface(IWebBrowser2)", hr);
    IUnknown* identity = nullptr;
    if (SUCCEEDED(m_browser->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)))) {
        m_host->setBrowser(identity);
        identity->Release(); // the view's reference keeps the object alive
    }
    // No script-error dialogues, no sounds: nobody would see them.
    if (FAILED(hr = m_browser->put_Silent(VARIANT_TRUE)))
        return failed("put_Silent", hr);

    IConnectionPointContainer* points = nullptr;
    if (FAILED(hr = m_browser->QueryInterface(IID_IConnectionPointContainer,
                                              reinterpret_cast<void**>(&points))))
        return failed("QueryInterface(IConnectionPointContainer)", hr);
    hr = points->FindConnectionPoint(DIID_DWebBrowserEvents2, &m_events);
    points->Release();
    if (FAILED(hr))
        return failed("FindConnectionPoint(DWebBrowserEvents2)", hr);
    if (FAILED(hr = m_events->Advise(static_cast<IDispatch*>(m_host), &m_cookie)))
        return failed("Advise", hr);
    return true;
}

WebBrowserView::~WebBrowserView()
{
    if (m_events) {
        if (m_cookie)
            m_events->Unadvise(m_cookie);
        release(m_events);
    }
    if (m_browser) {
        m_browser->Stop();
        release(m_browser);
    }
    if (m_object) {
        m_object->Close(OLECLOSE_NOSAVE);
        m_object->SetClientSite(nullptr);
        release(m_object);
    }
    if (m_host) {
        m_host->detach();
        release(m_host);
    }
    if (m_window)
        DestroyWindow(m_window);
    if (m_oleInitialized)
        OleUninitialize();
}

void WebBrowserView::navigate(const QUrl& url)
{
    if (!m_browser)
        return;
    const QString text = url.toString(QUrl::FullyEncoded);
    VARIANT address;
    VariantInit(&address);
    address.vt = VT_BSTR;
    address.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()),
                                        UINT(text.size()));
    VARIANT none;
    VariantInit(&none);
    const HRESULT hr = m_browser->Navigate2(&address, &none, &none, &none, &none);
    VariantClear(&address);
    if (FAILED(hr))
        qWarning("kivo: the web control did not navigate (0x%08lx)", static_cast<unsigned long>(hr));
}

void WebBrowserView::runJavaScript(const QString& script,
                                   std::function<void(const QVariant&)> result)
{
    // The page's script engine evaluates the text; anything missing on the
    // way (no page yet, no script engine) gives an empty result.
    QVariant value;
    IDispatch* document = nullptr;
    IHTMLDocument* html = nullptr;
    IDispatch* engine = nullptr;
    if (m_browser && SUCCEEDED(m_browser->get_Document(&document)) && document
        && SUCCEEDED(document->QueryInterface(IID_IHTMLDocument, reinterpret_cast<void**>(&html)))
        && SUCCEEDED(html->get_Script(&engine)) && engine) {
        wchar_t evalName[] = L"eval";
        LPOLESTR names[] = {evalName};
        DISPID eval = 0;
        if (SUCCEEDED(engine->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &eval))) {
            VARIANT argument;
            VariantInit(&argument);
            argument.vt = VT_BSTR;
            argument.bstrVal = SysAllocStringLen(
                reinterpret_cast<const OLECHAR*>(script.utf16()), UINT(script.size()));
            DISPPARAMS params{&argument, nullptr, 1, 0};
            VARIANT out;
            VariantInit(&out);
            if (SUCCEEDED(engine->Invoke(eval, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                         &params, &out, nullptr, nullptr)))
                value = toQVariant(out);
            VariantClear(&out);
            VariantClear(&argument);
        }
    }
    release(engine);
    release(html);
    release(document);
    if (result)
        QMetaObject::invokeMethod(this, [result = std::move(result), value] { result(value); },
                                  Qt::QueuedConnection);
}

namespace {

class WebBrowserEngine final : public BrowserEngine
{
public:
    QWidget* createView(QWidget* parent) override
    {
        auto view = std::make_unique<WebBrowserView>(parent);
        if (!view->createControl())
            return nullptr;
        return view.release();
    }

    void navigate(QWidget* view, const QUrl& url) override
    {
        if (auto* v = qobject_cast<WebBrowserView*>(view))
            v->navigate(url);
    }

    // The system's control plays media without waiting for a gesture.
    void allowAutoplay(QWidget*) override {}

    void runJavaScript(QWidget* view, const QString& script,
                       std::function<void(const QVariant&)> result) override
    {
        if (auto* v = qobject_cast<WebBrowserView*>(view))
            v->runJavaScript(script, std::move(result));
    }
};

} // namespace

BrowserEngine* systemWebBrowserEngine()
{
    static WebBrowserEngine engine;
    return &engine;
}

#include "browserengine_win.moc"
