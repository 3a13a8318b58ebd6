#include "findstrip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QVBoxLayout>

namespace {

// Over the right of the catalogue pages, clear of the category links.
constexpr int StripRight = 945;
constexpr int StripTop = 80;
constexpr int StripWidth = 300;
constexpr int EditHeight = 26;
constexpr int VisibleRows = 8;

} // namespace

bool FindStrip::startsQuery(const QString& text)
{
    // Space presses the focused icon; control characters are keys' own.
    return !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace();
}

FindStrip::FindStrip(std::function<std::vector<ShownPackage>()> packages, QWidget* host)
    : QFrame(host)
    , m_packages(std::move(packages))
{
    setObjectName(QStringLiteral("查找条"));
    setFrameShape(QFrame::Box);
    // White over the icons, framed in the window's green.
    QPalette look = palette();
    look.setColor(QPalette::Window, Qt::white);
    look.setColor(QPalette::WindowText, QColor(50, 200, 100));
    setPalette(look);
    setAutoFillBackground(true);
    // A press on the strip is not a press on the window's blank, which moves it.
    setAttribute(Qt::WA_NoMousePropagation);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("查找框"));
    m_edit->setAccessibleName(QStringLiteral("查找"));
    m_edit->setPlaceholderText(QStringLiteral("输入名称或拼音"));
    m_edit->setFixedHeight(EditHeight);
    m_edit->installEventFilter(this);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("查找结果"));
    m_list->setAccessibleName(QStringLiteral("查找结果"));
    // The keyboard stays in the box; arrows there move the choice.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_edit);
    layout->addWidget(m_list);

    connect(m_edit, &QLineEdit::textChanged, this, &FindStrip::onQueryChanged);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        m_list->setCurrentItem(item);
        onChosenPressed();
    });
    // Clicking elsewhere in the window leaves the find behind.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (isVisible() && now && now->window() == window() && !isAncestorOf(now))
            close(false);
    });
    hide();
}

FindStrip::~FindStrip() = default;

bool FindStrip::offerKey(const QKeyEvent* e)
{
    if (isVisible() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        || !startsQuery(e->text()))
        return false;
    openWith(e->text());
    return true;
}

bool FindStrip::offerInputMethod(const QInputMethodEvent* e)
{
    if (isVisible() || !startsQuery(e->commitString()))
        return false;
    openWith(e->commitString());
    return true;
}

void FindStrip::openWith(const QString& text)
{
    // Made now, not at start-up: the captions the pages show at this moment,
    // the feed's included, and the readings table first read here.
    m_finder = std::make_unique<PackageFinder>(m_packages());
    m_focusBefore = window()->focusWidget();
    m_edit->setText(text);
    onQueryChanged(text);
    raise();
    show();
    m_edit->setFocus(Qt::OtherFocusReason);
}

void FindStrip::close(bool giveFocusBack)
{
    hide();
    m_edit->clear();
    m_list->clear();
    m_finder.reset();
    if (giveFocusBack) {
        if (m_focusBefore)
            m_focusBefore->setFocus(Qt::OtherFocusReason);
        else
            window()->setFocus(Qt::OtherFocusReason);
    }
}

void FindStrip::onQueryChanged(const QString& query)
{
    if (!m_finder)
        return;
    m_list->clear();
    for (const PackageMatch& m : m_finder->find(query.toStdString())) {
        const ShownPackage& p = m_finder->packages()[m.index];
        auto* item = new QListWidgetItem(QString::fromStdString(p.caption), m_list);
        item->setData(Qt::UserRole, QString::fromStdString(p.button));
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    m_list->setVisible(m_list->count() > 0);
    const int rows = std::min(m_list->count(), VisibleRows);
    const int listHeight = rows > 0 ? rows * m_list->sizeHintForRow(0) + 2 * m_list->frameWidth()
                                    : 0;
    const int height = 4 + EditHeight + (rows > 0 ? 2 + listHeight : 0);
    setGeometry(StripRight - StripWidth, StripTop, StripWidth, height);
}

void FindStrip::moveChoice(int step)
{
    const int count = m_list->count();
    if (count == 0)
        return;
    const int row = std::clamp(m_list->currentRow() + step, 0, count - 1);
    m_list->setCurrentRow(row);
}

void FindStrip::onChosenPressed()
{
    QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    const QString button = item->data(Qt::UserRole).toString();
    close(true);
    // The icon's own press: whatever a click on it does, this does.
    if (auto* icon = window()->findChild<QAbstractButton*>(button))
        icon->click();
}

bool FindStrip::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_edit && e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        switch (key->key()) {
        case Qt::Key_Up: moveChoice(-1); return true;
        case Qt::Key_Down: moveChoice(1); return true;
        case Qt::Key_PageUp: moveChoice(-VisibleRows); return true;
        case Qt::Key_PageDown: moveChoice(VisibleRows); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: onChosenPressed(); return true;
        case Qt::Key_Escape: close(true); return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return true; // the keyboard stays in the find
        default: break;
        }
    }
    return QFrame::eventFilter(watched, e);
}
