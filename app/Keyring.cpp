#include "app/Keyring.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace App {

namespace {
const QString kService = QStringLiteral("Kerlan");

// QtKeychain works by jobs that finish on the event loop; the callers want the answer now.
void runToEnd(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    // Never the library's own "insecure fallback" (a plain file it chooses): the program has its
    // own owner-only fallback and says which one holds the password.
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

class QtKeychainRing final : public Keyring {
public:
    bool write(const QString &key, const QString &secret, QString &why) override
    {
        QKeychain::WritePasswordJob job(kService);
        job.setKey(key);
        job.setTextData(secret);
        runToEnd(job);
        why = job.errorString();
        return job.error() == QKeychain::NoError;
    }

    std::optional<QString> read(const QString &key, QString &why) override
    {
        QKeychain::ReadPasswordJob job(kService);
        job.setKey(key);
        runToEnd(job);
        if (job.error() != QKeychain::NoError) {
            why = job.error() == QKeychain::EntryNotFound ? QStringLiteral("в связке ключей нет такой записи")
                                                           : job.errorString();
            return std::nullopt;
        }
        return job.textData();
    }

    void remove(const QString &key) override
    {
        QKeychain::DeletePasswordJob job(kService);
        job.setKey(key);
        runToEnd(job);
    }
};
} // namespace

std::unique_ptr<Keyring> desktopKeyring()
{
    return std::make_unique<QtKeychainRing>();
}

} // namespace App
