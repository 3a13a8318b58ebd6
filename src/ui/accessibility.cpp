/*
 * Gives Qt's accessibility its own interface for each of our control kinds.
 * installAccessibleControls registers the factory accessibleControl, which picks an interface by
 * class name and answers null for what it leaves to Qt. The interfaces hold no data of their own:
 * names, states and actions are read from the widget at each query. Controls that can be pressed
 * share a base that turns a reader's press into the same click or signal a mouse press gives, and
 * their names go through spokenName.
 */
#include "accessibility.h"

#include "ui/controls.h"
#include "ui/framelesswindow.h"

#include <QAccessible>
#include <QAccessibleWidget>

using namespace Qt::StringLiterals;

namespace {

// Tests one UTF-16 unit at a time, so a letter stored as a surrogate pair does not count; an empty
// string gives false.
bool holdsWords(const QString& s)
{
    for (const QChar c : s)
        if (c.isLetterOrNumber())
            return true;
    return false;
}

// A top-level widget is a window to the reader, named by its title (Qt
// reads a plain widget as a nameless client area).
class AccessibleWindow final : public QAccessibleWidget
{
public:
    explicit AccessibleWindow(QWidget* w)
        : QAccessibleWidget(w, QAccessible::Window)
    {
    }
};

// A control with one action, the one a click runs.
class AccessiblePressable : public QAccessibleWidget
{
public:
    AccessiblePressable(QWidget* w, QAccessible::Role role)
        : QAccessibleWidget(w, role)
    {
    }

    QStringList actionNames() const override
    {
        if (!pressable())
            return QAccessibleWidget::actionNames();
        // The press comes first, ahead of what Qt offers itself, such as taking the focus.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        // Asked again here, since the widget may have changed after its actions were listed. A
        // press that fails the test falls to Qt's own handling, which knows no press.
        if (name == pressAction() && pressable() && widget()->isEnabled())
            press();
        else
            QAccessibleWidget::doAction(name);
    }

protected:
    virtual bool pressable() const { return true; }
    virtual void press() = 0;
};

class AccessibleSuperButton final : public AccessiblePressable
{
public:
    explicit AccessibleSuperButton(SuperButton* b)
        : AccessiblePressable(b, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const auto* b = static_cast<const SuperButton*>(widget());
        switch (t) {
        case QAccessible::Name:
            return spokenName(b->accessibleName(), b->text(), b->toolTip());
        case QAccessible::Description:
            return b->accessibleDescription();
        default: return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = true;
        return s;
    }

protected:
    // click() does nothing on a disabled button and otherwise emits what a mouse click does.
    void press() override { static_cast<SuperButton*>(widget())->click(); }
};

class AccessibleLabel final : public AccessiblePressable
{
public:
    // The role is settled once, when the interface is made, while pressable() asks the label each
    // time; setReactsToPress therefore belongs before the first query.
    explicit AccessibleLabel(Label* l)
        : AccessiblePressable(l, l->reactsToPress() ? QAccessible::Button : QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const auto* l = static_cast<const Label*>(widget());
        if (t == QAccessible::Name)
            return spokenName(l->accessibleName(), l->text(), l->toolTip());
        if (t == QAccessible::Description)
            return l->accessibleDescription();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // A label that says nothing (a coloured strip, a picture's ground),
        // or only what its control is named by (a caption under its icon),
        // is not read out.
        const auto* l = static_cast<const Label*>(widget());
        // Tests the spoken name, not the caption: "─" without a name or hint gives an empty name
        // and is hidden, while the same label with a hint is read.
        if (text(QAccessible::Name).trimmed().isEmpty() || !l->isReadOut())
            s.invisible = true;
        return s;
    }

protected:
    bool pressable() const override { return static_cast<const Label*>(widget())->reactsToPress(); }
    void press() override { Q_EMIT static_cast<Label*>(widget())->leftPressed(); }
};

class AccessibleLink final : public AccessiblePressable
{
public:
    explicit AccessibleLink(HyperlinkBox* l)
        : AccessiblePressable(l, QAccessible::Link)
    {
    }

    // Asked of the link each time, so setStandsForPage also works once the interface exists; the
    // role given to the constructor is not the one reported.
    QAccessible::Role role() const override
    {
        return static_cast<const HyperlinkBox*>(widget())->standsForPage() ? QAccessible::PageTab
                                                                            : QAccessible::Link;
    }

    QString text(QAccessible::Text t) const override
    {
        const auto* l = static_cast<const HyperlinkBox*>(widget());
        if (t == QAccessible::Name)
            return spokenName(l->accessibleName(), l->text(), l->toolTip());
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        const auto* l = static_cast<const HyperlinkBox*>(widget());
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = true;
        // Only a tab reports selection. HyperlinkBox::setSelected sends the matching change event,
        // and the reader then finds the new value here.
        if (l->standsForPage()) {
            s.selectable = true;
            s.selected = l->isSelected();
        }
        return s;
    }

protected:
    void press() override { Q_EMIT static_cast<HyperlinkBox*>(widget())->leftPressed(); }
};

// Pictures are decoration: the reader passes over them, unless named. A
// picture that holds controls (a menu's ground) is a plain container.
class AccessiblePicture final : public QAccessibleWidget
{
public:
    explicit AccessiblePicture(QWidget* w)
        : QAccessibleWidget(w, QAccessible::Graphic)
    {
    }

    QAccessible::Role role() const override
    {
        return holdsControls() ? QAccessible::Client : QAccessible::Graphic;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (widget()->accessibleName().isEmpty() && !holdsControls())
            s.invisible = true;
        return s;
    }

private:
    // Counts direct child widgets, hidden ones too. One child is enough to turn a nameless picture
    // from a skipped graphic into a container that is not hidden.
    bool holdsControls() const
    {
        return !widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
    }
};

// Qt tries an object's own class name first, then those of its base classes, so className may name
// a base; the casts hold either way. Qt takes ownership of the interface returned.
QAccessibleInterface* accessibleControl(const QString& className, QObject* object)
{
    auto* w = qobject_cast<QWidget*>(object);
    if (!w)
        return nullptr;
    if (className == "SuperButton"_L1)
        return new AccessibleSuperButton(static_cast<SuperButton*>(w));
    if (className == "Label"_L1)
        return new AccessibleLabel(static_cast<Label*>(w));
    if (className == "HyperlinkBox"_L1)
        return new AccessibleLink(static_cast<HyperlinkBox*>(w));
    if (className == "PictureBox"_L1)
        return new AccessiblePicture(w);
    // Our own windows, borderless or plain widgets made windows.
    if ((className == "FramelessWindow"_L1 || className == "QWidget"_L1) && w->isWindow()
        && w->windowType() != Qt::Popup)
        return new AccessibleWindow(w);
    // Child widgets and popups of plain QWidget type end here too, and get Qt's standard
    // interface.
    return nullptr;
}

} // namespace

QString spokenName(const QString& accessibleName, const QString& caption, const QString& hint)
{
    // A set name is returned as it stands, blanks included; only a caption is trimmed, so " OK "
    // is read as "OK". The result is empty when the caption has no words and there is no hint.
    if (!accessibleName.isEmpty())
        return accessibleName;
    if (holdsWords(caption))
        return caption.trimmed();
    return hint;
}

void installAccessibleControls()
{
    // Qt keeps an interface once made, so a widget queried before this call would stay with the
    // standard one.
    QAccessible::installFactory(&accessibleControl);
}
