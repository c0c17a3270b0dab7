#pragma once

#include "store/Connection.h"

#include <QString>

#include <optional>

namespace Settings {

// Installation settings of a register kept on a PostgreSQL server (beside the workgroup account):
//   Database/Server          libpq connection text without a password: host, port, dbname, user,
//                            sslmode ("host=pk.example port=5432 dbname=kerlan user=desk1")
//   Database/ConnectTimeout  seconds to wait for the server (2 to 60, 5 when not set)
// With no Database/Server the program opens data/pk_base.mdb of its folder as before.
inline const QString kServerKey = QStringLiteral("Database/Server");
inline const QString kConnectTimeoutKey = QStringLiteral("Database/ConnectTimeout");

class Keyring;

// The installation's server login, or nothing when the register is the file. The login role is
// the installation's server account (Database/User, see Account.h) when it has one, else the
// connection text's user. The password is the server account's where it keeps one (the
// desktop's keyring, or the owner-only settings file; a file others can read is refused), else
// none, and libpq takes it from the user's ~/.pgpass. The workgroup account stands in for a server
// account only where it is the login the connection text names (or the text names none), as
// installations set up before there were server accounts have it: a clerk's workgroup password is
// never sent for another role. The password is read here, once, and kept for the program's run:
// the keyring answers on the event loop, and a reconnect inside a store operation must not run
// one. A failure to read it is raised by the login's password function, at the connect that needs
// it. Raises Store::Error naming the setting when Database/Server is set but cannot be read as a
// connection text: the file is then not opened in the server's place. iniFile as for
// InstallationSettings (tests, portable installations); keyring: the desktop's when null.
// A login to the server the connection text names as the role user, whatever user the text
// itself names (the desk's own server account). No password.
Store::ServerLogin serverLoginAs(const QString &connectionText, const QString &user);

std::optional<Store::ServerLogin> readServerLogin(const QString &programFolder, const QString &iniFile = {},
                                                  Keyring *keyring = nullptr);

} // namespace Settings
