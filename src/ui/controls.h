#pragma once

// The control kinds our windows are built from. Each draws itself from a few
// plain properties so that a window's look is fully described by its layout
// table; none of them knows about any particular window.

#include <QAbstractButton>
#include <QPushButton>
#include <QPixmap>
#include <QStackedWidget>
#include <QString>
#include <QWidget>

#include <functional>

// A filled rectangle with an optional one-pixel outline; often a container.
class ShapeBox final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShapeBox)
public:
    explicit ShapeBox(QWidget* parent = nullptr);
    void setFillColour(QColor c);
    void setOutlineColour(QColor c); // invalid colour: no outline
    QColor fillColour() const { return m_fill; }
    QColor outlineColour() const { return m_outline; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_fill = Qt::white;
    QColor m_outline;
};

// Text on an optional background. A transparent label draws no background.
// Disabled labels keep their colours and let mouse presses through to what
// lies beneath, so a drag on a window title moves the window.
class Label final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Label)
    Q_PROPERTY(QString text READ text) // read by name, as Qt's own labels are
public:
    explicit Label(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }
    void setTextColour(QColor c);
    QColor textColour() const { return m_textColour; }
    void setBackgroundColour(QColor c); // invalid colour: transparent
    QColor backgroundColour() const { return m_background; }
    void setOutlineColour(QColor c); // invalid colour: no outline
    QColor outlineColour() const { return m_outline; }
    void setAlignment(Qt::Alignment a);
    // A label that handles a press (such as a "×" that closes its window)
    // is an enabled control: it takes the press instead of starting a drag.
    void setReactsToPress(bool on);
    bool reactsToPress() const { return m_reactsToPress; }
    // A label that only repeats a control's name (the caption under an
    // icon) is passed over by screen readers; nothing drawn changes.
    void setReadOut(bool on) { m_readOut = on; }
    bool isReadOut() const { return m_readOut; }
    // A text wider than the label is drawn in a smaller font until it fits,
    // and elided only below a legible size: never clipped.
    void setFitText(bool on);
    // The font and the text as drawn.
    QFont shownFont() const;
    QString shownText() const;

Q_SIGNALS:
    void leftPressed();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void updateMouseTransparency();
    QString shownText(const QFont& shown) const; // the text as drawn in that font

    QString m_text;
    QColor m_textColour = Qt::black;
    QColor m_background;
    QColor m_outline;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_reactsToPress = false;
    bool m_fitText = false;
    bool m_readOut = true;
};

// A solid colour or a picture.
class PictureBox final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PictureBox)
public:
    explicit PictureBox(QWidget* parent = nullptr);
    void setFillColour(QColor c);
    QColor fillColour() const { return m_fill; }
    void setPicture(const QPixmap& p);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_fill;
    QPixmap m_picture;
    QPixmap m_shown; // m_picture made to the box's size in device pixels
};

// A flat button with an optional picture, a caption, a hint (tool tip) and
// its own hover and pressed looks.
class SuperButton final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SuperButton)
public:
    struct Look
    {
        QColor text = Qt::black;
        QColor normal;  // invalid: transparent
        QColor hover;   // invalid: slightly darker than normal
        QColor pressed; // invalid: darker than hover
    };

    explicit SuperButton(QWidget* parent = nullptr);
    void setLook(const Look& look);
    const Look& look() const { return m_look; }
    void setPicture(const QPixmap& p);
    // A picture drawn at each paint instead of kept (a window of icons
    // would hold a megabyte of them), into a square of side pixels, scaled
    // to fit the button; a page that is never shown never draws it.
    using PicturePainter = std::function<void(QPainter&)>;
    void setPicturePainter(PicturePainter painter, int side);
    // The picture as it is drawn now, at the screen's scale.
    QPixmap picture() const;
    void setHandCursor(bool on);

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    Look m_look;
    QPixmap m_picture;
    PicturePainter m_painter;
    int m_painterSide = 0;
    bool m_hovered = false;
};

// A caption on a background colour that fills its whole rectangle, with two
// highlight colours for hover and press; it reports the left-button press.
class HyperlinkBox final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HyperlinkBox)
    Q_PROPERTY(QString text READ text)
public:
    explicit HyperlinkBox(QWidget* parent = nullptr);
    void setText(const QString& t);
    QString text() const { return m_text; }
    void setCaptionColours(QColor normal, QColor hover, QColor pressed);
    QColor captionColour() const { return m_normal; }
    void setBackgroundColour(QColor c);
    QColor backgroundColour() const { return m_background; }
    // A link that shows one page of a page container is a tab to a screen
    // reader, selected while its page is shown; nothing drawn changes.
    void setStandsForPage(bool on) { m_standsForPage = on; }
    bool standsForPage() const { return m_standsForPage; }
    void setSelected(bool on);
    bool isSelected() const { return m_selected; }

Q_SIGNALS:
    void leftPressed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QString m_text;
    QColor m_normal = Qt::blue;
    QColor m_hoverColour = Qt::blue;
    QColor m_pressedColour = Qt::blue;
    QColor m_background = Qt::white;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_standsForPage = false;
    bool m_selected = false;
};

// Pages switched only by the program; no headers are drawn. Each page keeps
// a caption that nothing shows.
class PageContainer final : public QStackedWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageContainer)
public:
    explicit PageContainer(QWidget* parent = nullptr);
    QWidget* addPage(const QString& caption);
    QString pageCaption(int index) const;
    QWidget* page(int index) const { return widget(index); }

private:
    QStringList m_captions;
};

// A push button lower than its font's line: the system's look, with the
// caption centred on its strokes rather than on its line, so that a CJK
// font whose line is taller than the button keeps its strokes whole.
class LowPushButton final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LowPushButton)
public:
    explicit LowPushButton(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};
