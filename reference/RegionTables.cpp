/*
 * Opens, reads and writes the region and district rows and phrases the Russian messages about
 * deletes and refused writes. openRegions comes first, then readRegions, which fills the code
 * table where chooseRegion looks up a list position; chooseRegion in turn builds the query that
 * openDistricts runs. The free functions work on whatever record set they are given. Store errors
 * pass through to the caller, except in openDistricts, which skips over failing steps.
 */
#include "reference/RegionTables.h"

#include "app/ErrorReporter.h"
#include "app/Texts.h"
#include "reference/CodeValue.h"
#include "store/Error.h"
#include "store/Recordset.h"

namespace Reference {

namespace {
// Server-side keyset cursor with optimistic locking on the shared connection.
void useServerCursor(Store::Recordset &rs, const Store::Connection &cn)
{
    rs.setLockType(Store::Option::LockOptimistic);
    rs.setCursorLocation(Store::Option::UseServer);
    rs.setCursorType(Store::Option::OpenKeyset);
    rs.setActiveConnection(cn);
}

// The cursor and lock type come from the options set before.
void openQuery(Store::Recordset &rs, const std::string &sql)
{
    rs.open(sql, Store::Option::Unspecified, Store::Option::Unspecified, Store::Option::CmdText);
}
} // namespace

std::string districtQuery(std::int16_t kodObl)
{
    return "select * from raion where raion.kod_obl=" + std::to_string(kodObl) + " order by raion;";
}

RegionTables::RegionTables(const Store::Connection &cnBase)
    : m_cnBase(cnBase), m_rsObl(std::make_shared<Store::Recordset>()), m_rsRaion(std::make_shared<Store::Recordset>())
{
}

void RegionTables::openRegions()
{
    // The same record set is reused for each reload, so it is closed before the cursor options are
    // set and the query is opened again. On the first call it is not open and nothing is closed.
    if (m_rsObl->state() == Store::Option::StateOpen)
        m_rsObl->close();
    useServerCursor(*m_rsObl, m_cnBase);
    openQuery(*m_rsObl, kRegionQuery);
}

void RegionTables::readRegions(const std::function<void(const QString &name)> &addName)
{
    Store::Recordset &rs = *m_rsObl;
    // One slot more than there are rows, so that the 1-based absolutePosition is the index and
    // slot 0 keeps 0: three regions give four slots. This runs before the empty check so that an
    // empty table also drops the old codes.
    m_oblKod.assign(static_cast<std::size_t>(rs.recordCount()) + 1, 0);
    if (rs.recordCount() == 0)
        return;
    rs.moveFirst();
    while (!rs.eof()) {
        const QString name = App::fromStored(rs.field("obl").toText());
        const std::int16_t code = rs.field("kod_obl").toInt16();
        // at() throws for a position beyond the count taken above, where [] would write outside
        // the vector.
        m_oblKod.at(static_cast<std::size_t>(rs.absolutePosition())) = code;
        addName(name);
        rs.moveNext();
    }
}

int RegionTables::districtCount(std::int16_t kodObl) const
{
    Store::Recordset rs;
    // A record set of its own, so that counting leaves the editor's two sets and their current
    // rows alone.
    rs.open(districtQuery(kodObl), m_cnBase, Store::Option::OpenStatic, Store::Option::LockReadOnly,
            Store::Option::CmdText);
    return rs.recordCount();
}

RegionDelete regionDeleteQuestion(const QString &name, int districts)
{
    if (districts <= 0)
        return {true, QStringLiteral("Удалить область «%1»? Районов в ней нет.").arg(name)};
    // Russian picks the noun form by the last digit, except that 11 to 14 take the plural: 1 and
    // 21 give "район", 3 gives "района", 5, 12 and 112 give "районов".
    const int tens = districts % 100;
    const int ones = districts % 10;
    const QString word = tens >= 11 && tens <= 14 ? QStringLiteral("районов")
                         : ones == 1              ? QStringLiteral("район")
                         : ones >= 2 && ones <= 4 ? QStringLiteral("района")
                                                  : QStringLiteral("районов");
    return {false, QStringLiteral("Область «%1» не удалена: в ней %2 %3. Сначала удалите её районы (справа) "
                                  "или перенесите их в другую область.")
                       .arg(name)
                       .arg(districts)
                       .arg(word)};
}

bool RegionTables::findRegion(const Store::Value &code)
{
    Store::Recordset &rs = *m_rsObl;
    const int column = rs.fieldIndex("kod_obl");
    // Rows count from 0 here and positions from 1, hence the + 1 below. The first match wins;
    // without one the position is not set.
    for (int row = 0; row < rs.recordCount(); ++row)
        if (rs.cell(row, column) == code) {
            rs.setAbsolutePosition(row + 1);
            return true;
        }
    return false;
}

RefusedRow abandonRefusedRow(Store::Recordset &rs, const std::vector<TypedField> &typed, bool deleting)
{
    RefusedRow refused;
    // The pending edit goes first, so that the fields read below give the row's own values,
    // against which the typed texts are compared.
    rs.cancelUpdate();
    if (typed.empty())
        return refused;
    refused.code = rs.field(typed.front().column);
    if (deleting)
        return refused;
    // With "Абай" in the row and "Абайская" typed, the name is listed as lost; a code left as it
    // was is not.
    for (const TypedField &field : typed)
        if (field.typed != App::storedAsText(rs.field(field.column)))
            refused.lost << QStringLiteral("%1 «%2»").arg(field.caption, field.typed);
    return refused;
}

QString rowChangedMessage(RegionRows rows, bool deleting, const QStringList &lost)
{
    const bool regions = rows == RegionRows::Regions;
    const QString where = QStringLiteral("на другом рабочем месте или в другом окне");
    // Whole phrases are chosen for each kind of row because the Russian endings follow the noun's
    // gender: "удалена" for a region, "удалён" for a district.
    QString m = regions ? (deleting ? QStringLiteral("Область не удалена") : QStringLiteral("Область не сохранена"))
                        : (deleting ? QStringLiteral("Район не удалён") : QStringLiteral("Район не сохранен"));
    m += regions ? QStringLiteral(": пока окно показывало её, её изменили или удалили %1; ничего не записано. "
                                  "Окно показывает области такими, как они сохранены сейчас.")
                       .arg(where)
                 : QStringLiteral(": пока окно показывало его, его изменили или удалили %1; ничего не записано. "
                                  "Окно показывает районы такими, как они сохранены сейчас.")
                       .arg(where);
    if (!lost.isEmpty())
        m += QStringLiteral("\nНе сохранено из введённого вами: ") + lost.join(QStringLiteral(", ")) + QLatin1Char('.');
    return m;
}

QString districtDeleteQuestion(const QString &name)
{
    return QStringLiteral("Удалить район «%1»?").arg(name);
}

void RegionTables::chooseRegion(int listPosition)
{
    // With three regions there are four slots: position -1 takes slot 0, position 2 takes slot 3,
    // and position 3 would need slot 4 and throws. The throw comes before both assignments, so a
    // bad position leaves the former choice and query in place.
    const auto slot = static_cast<std::size_t>(listPosition + 1);
    if (listPosition < -1 || slot >= m_oblKod.size())
        throw Store::Error(Store::ErrorNumber::OutOfRange,
                           "Индекс вне допустимого диапазона: в списке кодов областей нет позиции " +
                               std::to_string(listPosition) + ".",
                           "Kerlan.frmObl");
    m_curKodObl = m_oblKod[slot];
    m_sqlRaion = districtQuery(m_curKodObl);
}

void RegionTables::openDistricts(const std::function<void()> &assign)
{
    // The clone replaces the pointer, so the set handed out earlier is not the one closed and
    // reopened here. If cloning fails, the pointer keeps the former set and the later steps reuse
    // that one. chooseRegion must have set m_sqlRaion before.
    App::runEachStep(
        App::ignoreFailure(),
        {
            [this] { m_rsRaion = std::shared_ptr<Store::Recordset>(m_rsObl->clone(Store::Option::Unspecified)); },
            [this] {
                if (m_rsRaion->state() == Store::Option::StateOpen)
                    m_rsRaion->close();
            },
            [this] { useServerCursor(*m_rsRaion, m_cnBase); },
            [this] { openQuery(*m_rsRaion, m_sqlRaion); },
            assign,
        });
}

void startRow(Store::Recordset &rs)
{
    // A row being added has no place yet (-1); a row being changed has one.
    if (rs.editing() && rs.absolutePosition() == -1)
        return;
    rs.addNew();
}

void startDistrict(Store::Recordset &districts, std::int16_t kodObl)
{
    startRow(districts);
    // This also runs when startRow kept a row already being added, so a second press gives that
    // row the region passed now.
    districts.setField("kod_obl", Store::Value(static_cast<int>(kodObl)));
}

void saveRegion(Store::Recordset &regions, const QString &kodText, const QString &name)
{
    regions.setField("kod_obl", Store::Value(numericValue(kodText)));
    regions.setField("obl", Store::Value(name.toStdString()));
    regions.update();
}

void saveDistrict(Store::Recordset &districts, const QString &kodText, const QString &name, std::int16_t kodObl)
{
    districts.setField("kod_raion", Store::Value(numericValue(kodText)));
    districts.setField("raion", Store::Value(name.toStdString()));
    // An existing district that is edited takes the passed region too, not only a new one.
    districts.setField("kod_obl", Store::Value(static_cast<int>(kodObl)));
    districts.update();
}

} // namespace Reference
