#include "updatewindow.h"

#include "windows/windowlook.h"

#include "system/background.h"
#include "system/programexit.h"
#include "system/shell.h"
#include "ui/controls.h"
#include "update/updatelogic.h"
#include "update/updater.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

using namespace look;

constexpr QRgb Soft = qRgb(232, 248, 237);

const ControlSpec kLayout[] = {
    {.name = "dt", .kind = ControlKind::Label, .w = 500, .h = 250, .fill = qRgb(248, 248, 248),
     .outline = qRgb(192, 192, 192)},
    {.name = "标签", .kind = ControlKind::TransparentLabel, .x = 8, .y = 5, .w = 180, .h = 20,
     .text = "更新检查", .font = YaHei, .textColour = qRgb(80, 80, 80)},
    {.name = "关闭", .kind = ControlKind::SuperButton, .x = 470, .w = 30, .h = 30, .text = "×",
     .font = {"微软雅黑", 16}, .textColour = qRgb(120, 120, 120), .hover = CloseHover,
     .pressed = ClosePressed, .spoken = "关闭"},
    {.name = "图片框1", .kind = ControlKind::PictureBox, .x = 1, .y = 30, .w = 498, .h = 219,
     .fill = White},
    {.name = "更新文本", .kind = ControlKind::MultiLineEditBox, .parent = "图片框1", .x = 56,
     .w = 352, .h = 42, .font = YaHei, .spoken = "更新内容"},
    {.name = "标签_更新显示", .kind = ControlKind::TransparentLabel, .parent = "图片框1", .x = 88,
     .y = 41, .w = 300, .h = 20, .text = "在线更新", .font = YaHei},
    {.name = "图片框2", .kind = ControlKind::PictureBox, .parent = "图片框1", .x = 197, .y = 65,
     .w = 80, .h = 80},
    {.name = "图片框5", .kind = ControlKind::PictureBox, .parent = "图片框1", .x = 35, .y = 80,
     .w = 40, .h = 40, .fill = Soft},
    {.name = "图片框3", .kind = ControlKind::PictureBox, .parent = "图片框1", .x = 125, .y = 80,
     .w = 40, .h = 40, .fill = Soft},
    {.name = "图片框4", .kind = ControlKind::PictureBox, .parent = "图片框1", .x = 315, .y = 80,
     .w = 40, .h = 40, .fill = Soft},
    {.name = "图片框6", .kind = ControlKind::PictureBox, .parent = "图片框1", .x = 415, .y = 80,
     .w = 40, .h = 40, .fill = Soft},
    {.name = "标签2", .kind = ControlKind::TransparentLabel, .parent = "图片框1", .x = 15,
     .y = 130, .w = 80, .h = 20, .text = "修复已知问题", .font = YaHei},
    {.name = "标签3", .kind = ControlKind::TransparentLabel, .parent = "图片框1", .x = 105,
     .y = 130, .w = 80, .h = 20, .text = "提升稳定性", .font = YaHei},
    {.name = "标签1", .kind = ControlKind::TransparentLabel, .parent = "图片框1", .x = 275,
     .y = 130, .w = 120, .h = 20, .text = "全新界面Feel起来~", .font = YaHei},
    {.name = "标签4", .kind = ControlKind::TransparentLabel, .parent = "图片框1", .x = 395,
     .y = 130, .w = 80, .h = 20, .text = "新增功能", .font = YaHei},
    {.name = "fg2", .kind = ControlKind::Label, .parent = "图片框1", .y = 160, .w = 500, .h = 1,
     .fill = qRgb(225, 225, 225)},
    {.name = "进度条1", .kind = ControlKind::ProgressBar, .parent = "图片框1", .x = 88, .y = 160,
     .w = 312, .h = 16},
    {.name = "透明标签1", .kind = ControlKind::TransparentLabel, .parent = "图片框1", .x = 8,
     .y = 184, .w = 184, .h = 16, .text = "稍等一下，程序已更新了：%", .font = YaHei},
    {.name = "图片框7", .kind = ControlKind::PictureBox, .parent = "图片框1", .x = 197, .y = 176,
     .w = 80, .h = 30, .fill = Green},
    {.name = "更新5", .kind = ControlKind::SuperButton, .parent = "图片框1", .x = 199, .y = 178,
     .w = 76, .h = 26, .text = "更新", .font = YaHei, .fill = Green, .textColour = White,
     .hover = GreenHover, .pressed = GreenPressed},
    {.name = "图片框8", .kind = ControlKind::PictureBox, .parent = "图片框1", .x = 295, .y = 182,
     .w = 50, .h = 24, .fill = qRgb(200, 200, 200)},
    {.name = "确定", .kind = ControlKind::SuperButton, .parent = "图片框8", .x = 1, .y = 1, .w = 48,
     .h = 22, .text = "取消", .font = YaHei, .fill = White, .hover = qRgb(240, 240, 240),
     .pressed = qRgb(225, 225, 225)},
    {.name = "透明标签2", .kind = ControlKind::TransparentLabel, .parent = "图片框1", .x = 368,
     .y = 184, .w = 112, .h = 20, .text = "下载太慢？在线下载", .font = YaHei,
     .textColour = qRgb(38, 120, 200), .reactsToPress = true},
};

// The pictures above the four features, drawn at twice their size so that
// they stay crisp on a doubled screen: a check mark (fixes), an arrow up
// (stability), a window (the new look) and a plus (new functions).
QPixmap featurePicture(int feature)
{
    QPixmap pm(80, 80);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(Green), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (feature) {
    case 0: p.drawPolyline(QPolygonF({{22, 42}, {35, 55}, {59, 27}})); break;
    case 1:
        p.drawLine(40, 60, 40, 22);
        p.drawPolyline(QPolygonF({{26, 35}, {40, 21}, {54, 35}}));
        break;
    case 2:
        p.drawRoundedRect(QRectF(20, 24, 40, 32), 4, 4);
        p.drawLine(20, 34, 60, 34);
        break;
    default:
        p.drawLine(40, 22, 40, 58);
        p.drawLine(22, 40, 58, 40);
        break;
    }
    return pm;
}

} // namespace

UpdateWindow::UpdateWindow(const BuildSettings& settings, UpdateState& state, Updater& updater,
                           Shell& shell, ProgramExit& exit, QWidget* parent)
    : FramelessWindow(parent)
    , m_settings(settings)
    , m_state(state)
    , m_shell(shell)
    , m_exit(exit)
{
    setObjectName(u"UpdateWindow"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(500, 250);
    buildControls(this, kLayout, m_controls);
    m_controls.get<QPlainTextEdit>(u"更新文本"_s)->setReadOnly(true);
    const char* squares[] = {"图片框5", "图片框3", "图片框4", "图片框6"};
    for (int i = 0; i < 4; ++i)
        m_controls.get<PictureBox>(QString::fromUtf8(squares[i]))->setPicture(featurePicture(i));

    askOpenDownloadPage = [] {
        return QMessageBox::question(nullptr, u"提示"_s, u"是否打开网页进行下载？"_s,
                                     QMessageBox::Yes | QMessageBox::No)
                       == QMessageBox::Yes
                   ? 5
                   : 6;
    };

    const auto button = [this](const char* name) {
        return m_controls.get<QAbstractButton>(QString::fromUtf8(name));
    };
    connect(button("更新5"), &QAbstractButton::clicked, this, &UpdateWindow::onUpdateClicked);
    connect(button("关闭"), &QAbstractButton::clicked, this, &UpdateWindow::closeByOwnButton);
    connect(button("确定"), &QAbstractButton::clicked, this, &UpdateWindow::closeByOwnButton);
    connect(m_controls.get<Label>(u"透明标签2"_s), &Label::leftPressed, this,
            &UpdateWindow::onDownloadPagePressed);
    connect(&updater, &Updater::failed, this, [this](const QString& why) {
        m_controls.get<Label>(u"标签_更新显示"_s)->setText(why);
        // Nothing was updated: the figures say so too, and stay so (what a
        // broken transfer keeps is the next attempt's, not progress here).
        if (m_clock)
            m_clock->stop();
        m_controls.get<QProgressBar>(u"进度条1"_s)->setValue(0);
        m_controls.get<Label>(u"透明标签1"_s)->setText(QString::fromStdString(progressLine(0)));
    });

    // An installed copy is not replaced: the window shows the notes and
    // offers the download page instead.
    m_installed = !updater.canReplaceItself();
    if (m_installed) {
        m_controls.get<Label>(u"标签_更新显示"_s)->setText(INSTALLED_COPY_TEXT);
        // Nothing downloads here: no progress to show.
        m_controls.widget(u"进度条1"_s)->hide();
        m_controls.widget(u"透明标签1"_s)->hide();
    }

    // Created: the progress clock, then the worker on a thread of its own.
    m_clock = new QTimer(this);
    m_clock->setObjectName(u"时钟"_s);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &UpdateWindow::UpdateProgressTick);
    m_clock->start();

    const QPointer<QPlainTextEdit> notesBox = m_controls.get<QPlainTextEdit>(u"更新文本"_s);
    updater.startWorker([notesBox](const QString& notes) {
        if (notesBox) // the window may be gone: then the notes are dropped
            notesBox->setPlainText(notes);
    });
}

void UpdateWindow::UpdateProgressTick()
{
    auto* bar = m_controls.get<QProgressBar>(u"进度条1"_s);
    // The line shows the previous tick's position: it trails the bar.
    m_controls.get<Label>(u"透明标签1"_s)
        ->setText(QString::fromStdString(progressLine(bar->value())));
    const std::int64_t done = m_state.downloader ? m_state.downloader->bytesDone() : 0;
    bar->setValue(progressPosition(done, m_state.update_total_size.load()));
}

void UpdateWindow::onUpdateClicked()
{
    if (m_installed) {
        openDownloadPage();
        return;
    }
    m_controls.get<QAbstractButton>(u"更新5"_s)->setEnabled(false);
    m_controls.get<Label>(u"标签_更新显示"_s)->setText(u"正在进行更新，已完成%"_s);
}

void UpdateWindow::openDownloadPage()
{
    openInBrowser(m_shell, QString::fromStdString(m_settings.update_download_address).trimmed());
}

void UpdateWindow::onDownloadPagePressed()
{
    openDownloadPage();
    closeByOwnButton();
}

void UpdateWindow::closeByOwnButton()
{
    m_ownClose = true;
    close();
}

void UpdateWindow::keyPressEvent(QKeyEvent* e)
{
    // Esc is the window's own 关闭, not the system's close request (which
    // ends the program): the transfer goes on.
    if (e->key() == Qt::Key_Escape) {
        closeByOwnButton();
        return;
    }
    FramelessWindow::keyPressEvent(e);
}

void UpdateWindow::closeEvent(QCloseEvent* e)
{
    if (m_ownClose) {
        FramelessWindow::closeEvent(e);
        return;
    }
    // A close request from outside the window's own buttons.
    e->ignore();
    if (askOpenDownloadPage() == 5)
        openDownloadPage();
    m_exit.endProgram();
}
