/*
 * Creates a randomly named database on the test server, fills it and gives it its login roles,
 * then removes them all again. Role names are built from the database name, so drop can work out
 * what to remove from m_database and the number of passwords alone.
 */
#include "store/testing/DeskRegister.h"

#include "store/ServerDesks.h"
#include "store/testing/TestDatabase.h"

#include <random>

namespace TestSupport {

namespace {
std::string randomPassword()
{
    std::random_device rd;
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string s;
    for (int i = 0; i < 24; ++i)
        s += letters[rd() % (sizeof letters - 1)];
    return s;
}
} // namespace

DeskRegister::DeskRegister(int applicants, int desks) : m_database(randomServerName())
{
    // Passwords come before anything exists on the server: desks() is their count, and drop uses
    // it to name the roles.
    for (int d = 0; d < desks; ++d)
        m_passwords.push_back(randomPassword());
    executeOnServer(serverAdminLogin(), "CREATE DATABASE " + m_database + " TEMPLATE template0 ENCODING 'UTF8'");
    try {
        const Store::ServerLogin admin = adminLogin();
        Store::createServerDatabase(admin, {{}, deskName(0), m_passwords[0]}, [&](Store::Connection &c) {
            TestDatabase::addReference(c);
            TestDatabase::addApplicants(c, 1, applicants);
        });
        for (int d = 1; d < desks; ++d)
            Store::addDesk(admin, deskName(d), m_passwords[static_cast<std::size_t>(d)]);
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so a half-made
        // register is removed here.
        drop();
        throw;
    }
}

DeskRegister::~DeskRegister()
{
    drop();
}

void DeskRegister::drop()
{
    // The throwaway cluster goes at the end of the run anyway: what cannot be dropped stays.
    try {
        // The database goes first: PostgreSQL refuses to drop a role that still owns objects or
        // holds rights in one.
        executeOnServer(serverAdminLogin(), "DROP DATABASE IF EXISTS " + m_database + " WITH (FORCE)");
    } catch (...) {
    }
    std::vector<std::string> roles;
    for (int d = 0; d < desks(); ++d)
        roles.push_back(deskName(d));
    roles.push_back(m_database + "_desks");
    for (const std::string &role : roles)
        try {
            executeOnServer(serverAdminLogin(), "DROP ROLE IF EXISTS " + role);
        } catch (...) {
        }
}

std::string DeskRegister::deskName(int desk) const
{
    return m_database + "_desk" + std::to_string(desk);
}

Store::ServerLogin DeskRegister::adminLogin() const
{
    return serverAdminLogin(m_database);
}

Store::ServerLogin DeskRegister::deskLogin(int desk) const
{
    Store::ServerLogin login = adminLogin();
    login.connectionString += " user=" + deskName(desk);
    // The closure holds its own copy of the password, so the login can outlive this object.
    login.password = [password = password(desk)] { return password; };
    return login;
}

} // namespace TestSupport
