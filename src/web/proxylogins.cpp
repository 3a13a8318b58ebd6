/*
 * Answers a proxy's request for a login from a map keyed by "host:port", and falls back to a modal
 * dialogue when the map has no entry. Only obtain() fills the map, through the replaceable ask
 * function, while known() just reads it and never asks. proxyHostPort() cuts a libcurl proxy
 * address down to the form of those keys. One mutex guards both the map and the set of proxies
 * already asked about.
 */
#include "web/proxylogins.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

std::optional<ProxyLogin> askWithDialog(const QString& proxy, const QString& realm)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(u"ProxyLoginDialog"_s);
    dialog.setWindowTitle(u"代理服务器登录"_s);
    auto* text = new QLabel(realm.isEmpty()
                                ? u"代理服务器 %1 需要用户名和密码。"_s.arg(proxy)
                                : u"代理服务器 %1（%2）需要用户名和密码。"_s.arg(proxy, realm),
                            &dialog);
    text->setWordWrap(true);
    auto* user = new QLineEdit(&dialog);
    user->setObjectName(u"user"_s);
    auto* password = new QLineEdit(&dialog);
    password->setObjectName(u"password"_s);
    password->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(u"确定"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(u"用户名："_s, user);
    form->addRow(u"密码："_s, password);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(text);
    layout->addLayout(form);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // OK with empty fields still counts as an answer; only a dialogue that is not accepted gives
    // nothing.
    return ProxyLogin{user->text().toStdString(), password->text().toStdString()};
}

} // namespace

ProxyLogins::ProxyLogins()
    : ask(&askWithDialog)
{
}

std::optional<ProxyLogin> ProxyLogins::known(const std::string& proxy) const
{
    std::lock_guard lock(m_lock);
    const auto it = m_logins.find(proxy);
    if (it == m_logins.end())
        return std::nullopt;
    // Copied while the lock is held, so the caller's login does not depend on later changes to the
    // map.
    return it->second;
}

std::optional<ProxyLogin> ProxyLogins::obtain(const std::string& proxy, const QString& realm)
{
    {
        // The name goes into m_asked before the dialogue opens, so a request arriving during its
        // event loop gets nothing instead of a second dialogue.
        std::lock_guard lock(m_lock);
        if (const auto it = m_logins.find(proxy); it != m_logins.end())
            return it->second;
        // One question per proxy and run: a user who said no is not asked
        // at every request after it.
        if (!m_asked.insert(proxy).second)
            return std::nullopt;
    }
    // Asked without the lock: the dialogue runs an event loop of its own.
    const std::optional<ProxyLogin> login =
        ask ? ask(QString::fromStdString(proxy), realm) : std::nullopt;
    if (login) {
        std::lock_guard lock(m_lock);
        m_logins[proxy] = *login;
    }
    return login;
}

std::string proxyHostPort(const std::string& curlProxy)
{
    const std::size_t scheme = curlProxy.find("://");
    return scheme == std::string::npos ? curlProxy : curlProxy.substr(scheme + 3);
}
