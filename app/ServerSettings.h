#pragma once

#include "store/Connection.h"

#include <QString>

#include <optional>

namespace App {

// Installation settings of a register kept on a PostgreSQL server (beside the workgroup account):
//   Database/Server          libpq connection text without a password: host, port, dbname, user,
//                            sslmode ("host=pk.example port=5432 dbname=kerlan user=desk1")
//   Database/ConnectTimeout  seconds to wait for the server (2 to 60, 5 when not set)
// With no Database/Server the program opens data/pk_base.mdb of its folder as before.
inline const QString kServerKey = QStringLiteral("Database/Server");
inline const QString kConnectTimeoutKey = QStringLiteral("Database/ConnectTimeout");

class Keyring;

// The installation's server login, or nothing when the register is the file. The login role is the
// connection text's user, else the installation's account user. The password is the account's
// where the account keeps it (the desktop's keyring, or the owner-only settings file; a file others
// can read is refused, as for the workgroup account), else none, and libpq takes it from the
// user's ~/.pgpass. It is read here, once, and kept for the program's run: the keyring answers on
// the event loop, and a reconnect inside a store operation must not run one. A failure to read it
// is raised by the login's password function, at the connect that needs it. iniFile as for
// InstallationSettings (tests, portable installations); keyring: the desktop's when null.
std::optional<Store::ServerLogin> readServerLogin(const QString &programFolder, const QString &iniFile = {},
                                                  Keyring *keyring = nullptr);

} // namespace App
