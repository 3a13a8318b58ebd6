#pragma once

#include "ui/framelesswindow.h"
#include "ui/layout.h"

class QPlainTextEdit;

// A form for describing a problem. The text goes nowhere: 提交反馈 has no
// action.
class FeedbackWindow final : public FramelessWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FeedbackWindow)
public:
    static constexpr const char* HINT = "描述你遇到的问题";

    explicit FeedbackWindow(QWidget* parent = nullptr);
    const Controls& controls() const { return m_controls; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onEditFocusIn();
    void onEditFocusOut();

    Controls m_controls;
    QPlainTextEdit* m_edit = nullptr;
};
