#include "settings/Keyring.h"

#include "errors/Language.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace Settings {

namespace {

// The reason a keyring that gave no answer in time refuses, "%1" standing for the seconds waited.
QString noAnswerWords()
{
    return Errors::inRunLanguage(QStringLiteral("связка ключей рабочего стола не ответила за %1 с"),
                                 QStringLiteral("the desktop's keyring did not answer within %1 s"));
}
const QString kService = QStringLiteral("Kerlan");

// Whether the session has a bus the keyring can be asked over. Without one, D-Bus would start a
// bus of its own for the program (dbus-launch), which is left running after it.
bool sessionBusExists()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
#else
    return true;
#endif
}

// QtKeychain works by jobs that finish on the event loop; the callers want the answer now. The
// job is the caller's unless it is given up on, when it deletes itself once it ends. False when it
// was given up on (why then says after how long).
bool runToEnd(QKeychain::Job *job, const KeyringPatience &patience, QString &why)
{
    job->setAutoDelete(false);
    // Never the library's own "insecure fallback" (a plain file it chooses): the program has its
    // own owner-only fallback and says which one holds the password.
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer notice, giveUp;
    notice.setSingleShot(true);
    giveUp.setSingleShot(true);
    QObject::connect(&notice, &QTimer::timeout, &loop, [&] {
        if (patience.waiting)
            patience.waiting();
    });
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    notice.start(1000);
    giveUp.start(patience.giveUp);
    job->start();
    loop.exec();
    if (finished)
        return true;
    QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
    why = noAnswerWords().arg(std::chrono::duration_cast<std::chrono::seconds>(patience.giveUp).count());
    return false;
}

class QtKeychainRing final : public Keyring {
public:
    explicit QtKeychainRing(KeyringPatience patience) : m_patience(std::move(patience)) {}

    bool write(const QString &key, const QString &secret, QString &why) override
    {
        if (!reachable(why))
            return false;
        auto job = std::make_unique<QKeychain::WritePasswordJob>(kService);
        job->setKey(key);
        job->setTextData(secret);
        if (!runToEnd(job.get(), m_patience, why)) {
            job.release();
            return false;
        }
        why = job->errorString();
        return job->error() == QKeychain::NoError;
    }

    std::optional<QString> read(const QString &key, QString &why) override
    {
        if (!reachable(why))
            return std::nullopt;
        auto job = std::make_unique<QKeychain::ReadPasswordJob>(kService);
        job->setKey(key);
        if (!runToEnd(job.get(), m_patience, why)) {
            job.release();
            return std::nullopt;
        }
        if (job->error() != QKeychain::NoError) {
            why = job->error() == QKeychain::EntryNotFound
                      ? Errors::inRunLanguage(QStringLiteral("в связке ключей нет такой записи"),
                                              QStringLiteral("the keyring has no such entry"))
                      : job->errorString();
            return std::nullopt;
        }
        return job->textData();
    }

    void remove(const QString &key) override
    {
        QString why;
        if (!reachable(why))
            return;
        auto job = std::make_unique<QKeychain::DeletePasswordJob>(kService);
        job->setKey(key);
        if (!runToEnd(job.get(), m_patience, why))
            job.release();
    }

private:
    static bool reachable(QString &why)
    {
        if (sessionBusExists())
            return true;
        why = Errors::inRunLanguage(
            QStringLiteral("в этом сеансе нет шины D-Bus, через которую связка ключей рабочего стола отвечает"),
            QStringLiteral("this session has no D-Bus bus, through which the desktop's keyring answers"));
        return false;
    }

    KeyringPatience m_patience;
};
} // namespace

bool keyringGaveNoAnswer(const QString &why)
{
    return why.startsWith(noAnswerWords().section(QStringLiteral("%1"), 0, 0));
}

std::chrono::seconds keyringWaitOfTools()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("KERLAN_KEYRING_WAIT", &ok);
    return std::chrono::seconds(ok && seconds >= 1 && seconds <= 3600 ? seconds : 60);
}

std::unique_ptr<Keyring> desktopKeyring(KeyringPatience patience)
{
    return std::make_unique<QtKeychainRing>(std::move(patience));
}

} // namespace Settings
