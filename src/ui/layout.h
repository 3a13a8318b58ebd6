#pragma once

// A window reads top to bottom like its form: a table of controls, built in
// order by buildControls (later rows lie above earlier ones).

#include <QHash>
#include <QRgb>
#include <QString>
#include <QWidget>

#include <span>

class BrowserEngineLoader;
class Downloads;

enum class ControlKind
{
    ShapeBox,
    Label,
    TransparentLabel,
    PictureBox,
    SuperButton,
    PushButton,
    HyperlinkBox,
    PageContainer,
    EditBox,
    MultiLineEditBox,
    ProgressBar,
    BrowserBox,
    DownloadBox, // the hidden box that catalogue downloads are written to
};

struct FontSpec
{
    const char* family = nullptr; // nullptr: the default font
    int pixelSize = 12;
};

struct ControlSpec
{
    const char* name;
    ControlKind kind;
    // nullptr: the window; "name": that control; "name/3": page 3 of a page container.
    const char* parent = nullptr;
    int x = 0, y = 0, w = 0, h = 0;
    const char* text = nullptr;
    FontSpec font = {};
    QRgb fill = 0;       // 0: none (every real colour has an opaque alpha)
    QRgb outline = 0;    // 0: none
    QRgb textColour = 0; // 0: black
    QRgb hover = 0;      // 0: derived
    QRgb pressed = 0;    // 0: derived
    const char* hint = nullptr;
    bool disabled = false;
    bool invisible = false;
    bool handCursor = false;
    bool reactsToPress = false; // a transparent label with a press handler
    // What a screen reader calls a control whose own text is a symbol or
    // none ("×", a picture, an edit box named by the label beside it).
    const char* spoken = nullptr;
};

// The built controls by name.
class Controls final
{
public:
    void add(const QString& name, QWidget* w) { m_byName.insert(name, w); }
    QWidget* widget(const QString& name) const { return m_byName.value(name); }
    template <class T>
    T* get(const QString& name) const
    {
        auto* w = qobject_cast<T*>(m_byName.value(name));
        Q_ASSERT_X(w, "Controls::get", qPrintable(name));
        return w;
    }

private:
    QHash<QString, QWidget*> m_byName;
};

// Creates the controls of a table inside window. Browser boxes need the
// engine loader, download boxes the downloads; a table without them may
// pass null.
void buildControls(QWidget* window, std::span<const ControlSpec> specs, Controls& out,
                   BrowserEngineLoader* browser = nullptr, Downloads* downloads = nullptr);

QFont fontFor(const FontSpec& spec, const QFont& base);
