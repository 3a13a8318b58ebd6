/*
 * Turns a table of control descriptions into live widgets. For each row buildControls finds the
 * parent, has create make the widget and set what is particular to its kind, then applies what all
 * kinds share and records the widget by name. That record is also where later rows look up their
 * parents, so a container's row must stand before the rows inside it.
 */
#include "layout.h"

#include "ui/controls.h"
#include "web/browserbox.h"
#include "web/downloads.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

// Without a family the base font comes back whole, and the row's pixelSize is not used.
QFont fontFor(const FontSpec& spec, const QFont& base)
{
    if (!spec.family)
        return base;
    QFont f(QString::fromUtf8(spec.family));
    f.setPixelSize(spec.pixelSize);
    f.setWeight(QFont::Normal);
    return f;
}

namespace {

// Zero becomes an invalid QColor, which stands for no colour; other values are taken as opaque,
// since fromRgb ignores the alpha.
QColor colour(QRgb c)
{
    return c ? QColor::fromRgb(c) : QColor();
}

QWidget* resolveParent(QWidget* window, const Controls& built, const char* parent)
{
    if (!parent)
        return window;
    const QString spec = QString::fromUtf8(parent);
    const qsizetype slash = spec.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return built.widget(spec);
    // For "name/3" the part before the slash must name a PageContainer already built, and the rest
    // is the number handed to page().
    auto* pages = qobject_cast<PageContainer*>(built.widget(spec.left(slash)));
    Q_ASSERT(pages);
    return pages ? pages->page(spec.mid(slash + 1).toInt()) : nullptr;
}

QWidget* create(const ControlSpec& s, QWidget* parent, BrowserEngineLoader* browser,
                Downloads* downloads)
{
    const QString text = s.text ? QString::fromUtf8(s.text) : QString();
    const QColor textColour = s.textColour ? QColor::fromRgb(s.textColour) : QColor(Qt::black);
    switch (s.kind) {
    case ControlKind::ShapeBox: {
        auto* w = new ShapeBox(parent);
        w->setFillColour(colour(s.fill));
        w->setOutlineColour(colour(s.outline));
        return w;
    }
    case ControlKind::Label:
    case ControlKind::TransparentLabel: {
        auto* w = new Label(parent);
        w->setText(text);
        w->setTextColour(textColour);
        // The fill and outline of a TransparentLabel row are not applied.
        if (s.kind == ControlKind::Label) {
            w->setBackgroundColour(colour(s.fill));
            w->setOutlineColour(colour(s.outline));
        }
        // A label gets its hand cursor from reactsToPress; handCursor is read only for the two
        // button kinds.
        w->setReactsToPress(s.reactsToPress);
        if (s.reactsToPress)
            w->setCursor(Qt::PointingHandCursor);
        return w;
    }
    case ControlKind::PictureBox: {
        auto* w = new PictureBox(parent);
        w->setFillColour(colour(s.fill));
        return w;
    }
    case ControlKind::SuperButton: {
        auto* w = new SuperButton(parent);
        w->setText(text);
        // A hover or pressed colour of 0 is passed on as an invalid colour, unlike the link below,
        // which falls back to its text colour.
        w->setLook({textColour, colour(s.fill), colour(s.hover), colour(s.pressed)});
        w->setHandCursor(s.handCursor);
        return w;
    }
    case ControlKind::PushButton: {
        auto* w = new QPushButton(text, parent);
        if (s.handCursor)
            w->setCursor(Qt::PointingHandCursor);
        return w;
    }
    case ControlKind::HyperlinkBox: {
        auto* w = new HyperlinkBox(parent);
        w->setText(text);
        // A link with a text colour but no hover or pressed colour keeps the text colour in those
        // states.
        w->setCaptionColours(textColour, colour(s.hover ? s.hover : s.textColour),
                             colour(s.pressed ? s.pressed : s.textColour));
        w->setBackgroundColour(s.fill ? colour(s.fill) : QColor(Qt::white));
        return w;
    }
    case ControlKind::PageContainer:
        return new PageContainer(parent);
    case ControlKind::EditBox: {
        auto* w = new QLineEdit(text, parent);
        return w;
    }
    case ControlKind::MultiLineEditBox: {
        auto* w = new QPlainTextEdit(text, parent);
        w->setFrameShape(QFrame::NoFrame);
        return w;
    }
    case ControlKind::ProgressBar: {
        auto* w = new QProgressBar(parent);
        w->setRange(0, 100);
        w->setValue(0);
        w->setTextVisible(false);
        return w;
    }
    case ControlKind::BrowserBox:
        // The loader is dereferenced on the next line, so a table with a browser box must come
        // with one; the same holds for downloads below.
        Q_ASSERT(browser);
        return new BrowserBox(*browser, parent);
    case ControlKind::DownloadBox:
        Q_ASSERT(downloads);
        return new DownloadBox(*downloads, parent);
    }
    // Every kind returns above, and without a default case the compiler can warn when a new kind
    // is not handled.
    return nullptr;
}

} // namespace

void buildControls(QWidget* window, std::span<const ControlSpec> specs, Controls& out,
                   BrowserEngineLoader* browser, Downloads* downloads)
{
    for (const ControlSpec& s : specs) {
        QWidget* parent = resolveParent(window, out, s.parent);
        QWidget* w = create(s, parent, browser, downloads);
        const QString name = QString::fromUtf8(s.name);
        // The object name lets findChild reach the control too, as FramelessWindow does for its
        // title label.
        w->setObjectName(name);
        w->setGeometry(s.x, s.y, s.w, s.h);
        w->setFont(fontFor(s.font, w->font()));
        if (s.hint)
            w->setToolTip(QString::fromUtf8(s.hint));
        if (s.spoken)
            w->setAccessibleName(QString::fromUtf8(s.spoken));
        if (s.disabled)
            w->setEnabled(false);
        // An explicit hide lasts when the parent is shown; the other rows appear together with it.
        if (s.invisible)
            w->setVisible(false);
        // Raising works among the children of one parent, so table order decides what overlaps
        // what there.
        w->raise();
        // A repeated name replaces the earlier entry, so lookups then find the later control.
        out.add(name, w);
    }
}
