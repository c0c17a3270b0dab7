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

// The installation's server login, or nothing when the register is the file. The login role is the
// connection text's user, else the installation's account user. The password is read at each
// connect: the account's password where the account keeps it (the desktop's keyring, or the
// owner-only settings file; a file others can read is refused, as for the workgroup account), else
// none, and libpq takes it from the user's ~/.pgpass. iniFile as for InstallationSettings (tests, portable installations).
std::optional<Store::ServerLogin> readServerLogin(const QString &programFolder, const QString &iniFile = {});

} // namespace App
