#pragma once

#include <QObject>
#include <QString>

#include <memory>

// One running launcher per user: a second start tells the first to come to
// the front and ends. They meet at a local socket in the user's runtime
// folder ($XDG_RUNTIME_DIR, else the temporary folder with the user's id);
// on Windows at a named pipe of the user's.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when another launcher runs and was told to show itself: this one
    // should end. Otherwise this one now listens for later starts.
    bool handOverToRunning();

    static QString socketPath();

    // Windows: the launcher holds a named object of its session
    // (Local\KivoLauncherRunning) for as long as it runs, by which the
    // installer and the uninstaller know it runs. Elsewhere nothing.
    static void markRunning();

Q_SIGNALS:
    // A later start asked this launcher to come to the front.
    void activationRequested();

private:
    // The listening end, as each system keeps it.
    struct Listening;
    std::unique_ptr<Listening> m_listening;
};
