#pragma once

#include "catalogue/packagefinder.h"

#include <QFrame>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QInputMethodEvent;
class QKeyEvent;
class QLineEdit;
class QListWidget;

// Type to find (查找条): a strip over the catalogue that opens on the first
// letter typed in its window and lists the shown packages that match, best
// first. Arrows choose, Enter presses the chosen package's icon, Esc closes
// and hands the keyboard back to where it was.
class FindStrip final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FindStrip)
public:
    // packages: what the pages show now, asked each time the strip opens.
    FindStrip(std::function<std::vector<ShownPackage>()> packages, QWidget* host);
    ~FindStrip() override;

    // A key or an input method's text arriving in the window while the
    // strip is closed: text that starts a query opens the strip with it.
    // True when used. Space, Enter, Tab and arrows stay the window's.
    bool offerKey(const QKeyEvent* e);
    bool offerInputMethod(const QInputMethodEvent* e);
    // Whether typed text would start a query, before there is a strip.
    static bool startsQuery(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void openWith(const QString& text);
    void close(bool giveFocusBack);
    void onQueryChanged(const QString& query);
    void onChosenPressed();
    void moveChoice(int step);

    std::function<std::vector<ShownPackage>()> m_packages;
    std::unique_ptr<PackageFinder> m_finder; // made on opening
    QLineEdit* m_edit = nullptr;
    QListWidget* m_list = nullptr;
    QPointer<QWidget> m_focusBefore;
};
