#include "controls.h"

#include "ui/keyboard.h"

#include <QAccessible>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextOption>

namespace {
// A one-pixel frame on the outermost device pixels of the widget's own
// area. At 1.25 or 1.5 a logical pixel is not a whole device pixel, and a
// frame drawn at the last logical pixel could land where a control laid on
// the frame's edge paints over it; the outermost device pixels are the
// frame's alone. As thick as one logical pixel rounds down to.
void drawOutline(QPainter& p, const QWidget* w, QColor colour)
{
    p.save();
    p.resetTransform();
    const QTransform toDevice = p.deviceTransform();
    const QRectF area = toDevice.mapRect(QRectF(w->rect()));
    p.setWorldTransform(toDevice.inverted());
    const QRect px(QPoint(qRound(area.left()), qRound(area.top())),
                   QPoint(qRound(area.right()) - 1, qRound(area.bottom()) - 1));
    const int t = qMax(1, int(w->devicePixelRatioF()));
    p.fillRect(QRect(px.left(), px.top(), px.width(), t), colour);
    p.fillRect(QRect(px.left(), px.bottom() - t + 1, px.width(), t), colour);
    p.fillRect(QRect(px.left(), px.top(), t, px.height()), colour);
    p.fillRect(QRect(px.right() - t + 1, px.top(), t, px.height()), colour);
    p.restore();
}

// Enter or Space, held or not, as the press of a control that is not a
// button (a link, a "×" label).
bool isActivationKey(const QKeyEvent* e)
{
    return isEnterKey(e)
        || (e->key() == Qt::Key_Space && !e->isAutoRepeat()
            && !(e->modifiers() & ~Qt::KeypadModifier));
}
} // namespace

ShapeBox::ShapeBox(QWidget* parent)
    : QWidget(parent)
{
}

void ShapeBox::setFillColour(QColor c)
{
    m_fill = c;
    update();
}

void ShapeBox::setOutlineColour(QColor c)
{
    m_outline = c;
    update();
}

void ShapeBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_fill.isValid())
        p.fillRect(rect(), m_fill);
    if (m_outline.isValid())
        drawOutline(p, this, m_outline);
}

Label::Label(QWidget* parent)
    : QWidget(parent)
{
}

void Label::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
    // A text that changes (a progress line, a status) is read out anew.
    if (accessibleName().isEmpty()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

void Label::setTextColour(QColor c)
{
    m_textColour = c;
    update();
}

void Label::setBackgroundColour(QColor c)
{
    m_background = c;
    update();
}

void Label::setOutlineColour(QColor c)
{
    m_outline = c;
    update();
}

void Label::setAlignment(Qt::Alignment a)
{
    m_alignment = a;
    update();
}

void Label::setReactsToPress(bool on)
{
    m_reactsToPress = on;
    updateMouseTransparency();
}

void Label::updateMouseTransparency()
{
    // A disabled label never reacts; one without a press handler has nothing
    // to do with the mouse either. Both let the press reach the window. One
    // that reacts is a control for the keyboard too.
    const bool reacts = isEnabled() && m_reactsToPress;
    setAttribute(Qt::WA_TransparentForMouseEvents, !reacts);
    setFocusPolicy(reacts ? Qt::TabFocus : Qt::NoFocus);
}

void Label::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::EnabledChange)
        updateMouseTransparency();
    QWidget::changeEvent(e);
}

void Label::keyPressEvent(QKeyEvent* e)
{
    if (m_reactsToPress && isActivationKey(e)) {
        Q_EMIT leftPressed();
        return;
    }
    if (moveFocusByArrow(this, e))
        return;
    QWidget::keyPressEvent(e);
}

void Label::mousePressEvent(QMouseEvent* e)
{
    if (m_reactsToPress && e->button() == Qt::LeftButton) {
        e->accept();
        Q_EMIT leftPressed();
        return;
    }
    e->ignore();
}

void Label::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_background.isValid())
        p.fillRect(rect(), m_background);
    if (m_outline.isValid())
        drawOutline(p, this, m_outline);
    if (!m_text.isEmpty()) {
        // The fitting is measured once a paint, for font and text alike.
        const QFont f = shownFont();
        p.setFont(f);
        p.setPen(m_textColour);
        p.drawText(rect(), int(m_alignment), shownText(f));
    }
    if (showsFocusMark(this))
        drawFocusMark(p, rect(), m_textColour);
}

void Label::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    update();
}

void Label::setFitText(bool on)
{
    m_fitText = on;
    update();
}

namespace {
// Below this a caption is no longer legible: it is elided instead.
constexpr int SmallestFittedPixelSize = 8;
} // namespace

QFont Label::shownFont() const
{
    QFont f = font();
    if (!m_fitText || m_text.isEmpty())
        return f;
    int px = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
    // A pixel clear on each side: glyphs reach a little past their advance.
    const int room = width() - 2;
    while (QFontMetrics(f).horizontalAdvance(m_text) > room && px > SmallestFittedPixelSize) {
        --px;
        f.setPixelSize(px);
    }
    return f;
}

QString Label::shownText() const
{
    return shownText(shownFont());
}

QString Label::shownText(const QFont& shown) const
{
    if (!m_fitText)
        return m_text;
    return QFontMetrics(shown).elidedText(m_text, Qt::ElideRight, width());
}

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent)
{
}

void PictureBox::setFillColour(QColor c)
{
    m_fill = c;
    update();
}

void PictureBox::setPicture(const QPixmap& p)
{
    m_picture = p;
    m_shown = QPixmap();
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_fill.isValid())
        p.fillRect(rect(), m_fill);
    if (m_picture.isNull())
        return;
    // A large picture is made small once, well (not by the painter's quick
    // scaling), to the pixels the screen has at its scale: crisp at 1.25,
    // 1.5 or 2 as at 1.
    const qreal scale = devicePixelRatioF();
    const QSize device = (QSizeF(size()) * scale).toSize();
    if (m_shown.isNull() || m_shown.size() != device) {
        m_shown = m_picture.size() == device
            ? m_picture
            : m_picture.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_shown.setDevicePixelRatio(scale);
    }
    p.drawPixmap(rect(), m_shown);
}

SuperButton::SuperButton(QWidget* parent)
    : QAbstractButton(parent)
{
    // Reached with Tab, never taken by a click: a mouse user sees no mark.
    setFocusPolicy(Qt::TabFocus);
}

void SuperButton::setLook(const Look& look)
{
    m_look = look;
    update();
}

void SuperButton::setPicture(const QPixmap& p)
{
    m_painter = nullptr;
    m_picture = p;
    update();
}

void SuperButton::setPicturePainter(PicturePainter painter, int side)
{
    m_picture = QPixmap();
    m_painter = std::move(painter);
    m_painterSide = side;
    update();
}

QPixmap SuperButton::picture() const
{
    if (!m_painter)
        return m_picture;
    const qreal scale = devicePixelRatioF();
    QPixmap pm(QSize(m_painterSide, m_painterSide) * scale);
    pm.setDevicePixelRatio(scale);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    m_painter(p);
    return pm;
}

void SuperButton::setHandCursor(bool on)
{
    if (on)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void SuperButton::keyPressEvent(QKeyEvent* e)
{
    // Arrows go to the neighbour that way. Enter goes on to the window,
    // which presses its focused button (pressFocusedButton).
    if (moveFocusByArrow(this, e))
        return;
    QAbstractButton::keyPressEvent(e);
}

void SuperButton::enterEvent(QEnterEvent* e)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void SuperButton::leaveEvent(QEvent* e)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void SuperButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor base = m_look.normal.isValid() ? m_look.normal : QColor(0, 0, 0, 0);
    const QColor hover = m_look.hover.isValid() ? m_look.hover
                         : m_look.normal.isValid() ? m_look.normal.darker(110)
                                                   : QColor(0, 0, 0, 24);
    const QColor pressed = m_look.pressed.isValid() ? m_look.pressed : hover.darker(115);
    QColor bg = base;
    if (isEnabled() && isDown())
        bg = pressed;
    else if (isEnabled() && m_hovered)
        bg = hover;
    if (bg.alpha() > 0)
        p.fillRect(rect(), bg);
    const QString caption = text();
    const bool hasCaption = !caption.trimmed().isEmpty();
    QRect textArea = rect();
    if (m_painter) {
        // Drawn straight onto the button at the screen's scale, crisp at
        // any scale: nothing is kept between paints.
        const int side = qMin(qMin(width(), height()), m_painterSide);
        p.save();
        p.translate((width() - side) / 2.0, (height() - side) / 2.0);
        p.scale(qreal(side) / m_painterSide, qreal(side) / m_painterSide);
        m_painter(p);
        p.restore();
    } else if (const QPixmap& pic = m_picture; !pic.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (hasCaption) {
            // A badge beside a caption: the picture at the left, the text after it.
            const int side = qMin(height() - 6, qRound(pic.deviceIndependentSize().height()));
            const QRect target(4, (height() - side) / 2, side, side);
            p.drawPixmap(target, pic);
            textArea.setLeft(target.right() + 2);
        } else {
            const QSize s = pic.deviceIndependentSize().toSize().scaled(size(), Qt::KeepAspectRatio);
            const QRect target(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
            p.drawPixmap(target, pic);
        }
    }
    if (hasCaption) {
        p.setFont(font());
        QColor c = m_look.text;
        if (!isEnabled())
            c.setAlpha(110);
        p.setPen(c);
        // Blanks count: a caption padded with trailing blanks sits to the left.
        QTextOption option(Qt::AlignCenter);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        option.setWrapMode(QTextOption::NoWrap);
        p.drawText(QRectF(textArea), caption, option);
    }
    if (showsFocusMark(this))
        drawFocusMark(p, rect(), m_look.text);
}

HyperlinkBox::HyperlinkBox(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void HyperlinkBox::setText(const QString& t)
{
    m_text = t;
    update();
}

void HyperlinkBox::setCaptionColours(QColor normal, QColor hover, QColor pressed)
{
    m_normal = normal;
    m_hoverColour = hover;
    m_pressedColour = pressed;
    update();
}

void HyperlinkBox::setBackgroundColour(QColor c)
{
    m_background = c;
    update();
}

void HyperlinkBox::setSelected(bool on)
{
    if (on == m_selected)
        return;
    m_selected = on;
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void HyperlinkBox::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    e->accept();
    m_pressed = true;
    update();
    Q_EMIT leftPressed();
}

void HyperlinkBox::keyPressEvent(QKeyEvent* e)
{
    if (isActivationKey(e)) {
        Q_EMIT leftPressed();
        return;
    }
    if (moveFocusByArrow(this, e))
        return;
    QWidget::keyPressEvent(e);
}

void HyperlinkBox::mouseReleaseEvent(QMouseEvent* e)
{
    m_pressed = false;
    update();
    e->accept();
}

void HyperlinkBox::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void HyperlinkBox::leaveEvent(QEvent*)
{
    m_hovered = false;
    m_pressed = false;
    update();
}

void HyperlinkBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
    p.setFont(font());
    p.setPen(m_pressed ? m_pressedColour : m_hovered ? m_hoverColour : m_normal);
    p.drawText(rect(), Qt::AlignCenter, m_text);
    if (showsFocusMark(this))
        drawFocusMark(p, rect(), m_normal);
}

PageContainer::PageContainer(QWidget* parent)
    : QStackedWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

QWidget* PageContainer::addPage(const QString& caption)
{
    auto* page = new QWidget(this);
    addWidget(page);
    m_captions.append(caption);
    return page;
}

QString PageContainer::pageCaption(int index) const
{
    return m_captions.value(index);
}

LowPushButton::LowPushButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
}

void LowPushButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option); // frame, fill and focus
    const QRect strokes = fontMetrics().tightBoundingRect(caption);
    QPoint at((width() - strokes.width()) / 2 - strokes.left(),
              (height() - strokes.height()) / 2 - strokes.top());
    if (isDown())
        at += QPoint(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                     style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    p.setPen(option.palette.color(QPalette::ButtonText));
    p.drawText(at, caption);
}
