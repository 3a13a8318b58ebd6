#include "timedmessage.h"

#include "system/codepage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The button numbers of the platform's message box, less one.
enum Result : std::int32_t
{
    Ok = 0,
    Cancel = 1,
    Abort = 2,
    Retry = 3,
    Ignore = 4,
    Yes = 5,
    No = 6,
};

QMessageBox::Icon iconOf(std::int32_t type)
{
    switch (type & 0xF0) {
    case 16: return QMessageBox::Critical;
    case 32: return QMessageBox::Question;
    case 48: return QMessageBox::Warning;
    case 64: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

std::vector<std::pair<QMessageBox::StandardButton, Result>> buttonsOf(std::int32_t type)
{
    switch (type & 0x0F) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, Ok}, {QMessageBox::Cancel, Cancel}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, Abort}, {QMessageBox::Retry, Retry},
                {QMessageBox::Ignore, Ignore}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, Yes}, {QMessageBox::No, No}, {QMessageBox::Cancel, Cancel}};
    case MB_YESNO: return {{QMessageBox::Yes, Yes}, {QMessageBox::No, No}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, Retry}, {QMessageBox::Cancel, Cancel}};
    default: return {{QMessageBox::Ok, Ok}};
    }
}

std::int64_t ownProcessId()
{
    return QCoreApplication::applicationPid();
}

std::optional<std::string> toStd(const std::optional<QByteArray>& bytes)
{
    return bytes ? std::optional<std::string>(bytes->toStdString()) : std::nullopt;
}

} // namespace

QByteArray readWindowClass(const QWidget* window)
{
    // The class name the system would report, at most 260 characters.
    return QByteArray(window->metaObject()->className()).left(260);
}

QByteArray readWindowTitle(const QWidget* window)
{
    const QString title = window->windowTitle();
    if (title.isEmpty())
        return {};
    // A character GBK lacks is written as "?", as the system's conversion
    // does; character by character through our converter, since Qt for
    // Windows has no GBK codec of its own.
    QByteArray bytes;
    if (const auto gbk = utf8ToGbk(title.toStdString())) {
        bytes = QByteArray::fromStdString(*gbk);
    } else {
        for (const char32_t c : title.toUcs4()) {
            const auto one = utf8ToGbk(QString::fromUcs4(&c, 1).toStdString());
            bytes += one ? QByteArray::fromStdString(*one) : QByteArray("?");
        }
    }
    if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

QWidget* findProcessWindow(std::int64_t processId, std::optional<QByteArray> titleFilter,
                           std::optional<QByteArray> classFilter,
                           std::optional<std::int32_t> timeLimitMs, bool visibleOnly)
{
    const double limit = windowSearchLimitMs(timeLimitMs);
    QElapsedTimer clock;
    clock.start();

    // Front to back: the active window first, then the others as Qt lists them.
    QList<QPointer<QWidget>> windows;
    if (QWidget* active = QApplication::activeWindow())
        windows.append(active);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != QApplication::activeWindow())
            windows.append(w);

    for (const QPointer<QWidget>& w : windows) {
        if (double(clock.elapsed()) >= limit)
            return nullptr;
        if (!w)
            continue; // gone while events were processed
        if (visibleOnly && !w->isVisible())
            continue;
        const WindowFacts facts{w->isVisible(), ownProcessId(), w->parentWidget() != nullptr,
                                readWindowClass(w).toStdString(), readWindowTitle(w).toStdString()};
        if (windowFilterMatches(facts, processId, toStd(titleFilter), toStd(classFilter),
                                visibleOnly))
            return w;
        QCoreApplication::processEvents();
    }
    return nullptr;
}

std::int32_t showTimedMessage(const QString& text, std::optional<std::int32_t> type,
                              std::optional<QString> title, std::optional<QWidget*> owner,
                              std::optional<std::int32_t> timeoutMs)
{
    QWidget* parent = owner ? *owner
                            : findProcessWindow(ownProcessId(), std::nullopt, std::nullopt,
                                                OWNER_SEARCH_LIMIT_MS, true);
    const std::int32_t style = type.value_or(DEFAULT_TIMED_TYPE);
    QMessageBox box(iconOf(style), title.value_or(QString::fromUtf8(DEFAULT_TIMED_TITLE)),
                    QString(text).replace(u"\r\n"_s, u"\n"_s), QMessageBox::NoButton, parent);
    box.setObjectName(u"TimedMessageBox"_s);
    // A short text makes a narrow box, and the frame then cuts its title
    // ("温…醒"): the box leaves room for the title in a title bar's bold
    // font beside the frame's icon and buttons, each about as wide as a
    // title bar is tall.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
        titleFont.setBold(true);
        const QFontMetrics metrics(titleFont);
        const int room = metrics.horizontalAdvance(box.windowTitle()) + 5 * (metrics.height() + 10);
        grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    const auto buttons = buttonsOf(style);
    for (const auto& [standard, result] : buttons)
        box.addButton(standard);

    bool timedOut = false;
    QTimer::singleShot(timeoutMs.value_or(DEFAULT_TIMED_TIMEOUT_MS), &box, [&] {
        timedOut = true;
        box.done(0);
    });
    box.exec();
    if (timedOut)
        return TIMED_OUT;
    const auto pressed = box.standardButton(box.clickedButton());
    for (const auto& [standard, result] : buttons)
        if (standard == pressed)
            return result;
    // Closed by Esc or the frame: the box's cancel, or its only button.
    return buttons.size() == 1 ? buttons.front().second : Cancel;
}

QString usageNoteText()
{
    return QString::fromStdString(usageNoteUtf8());
}
