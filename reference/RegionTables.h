#pragma once

#include "store/Value.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Store {
class Connection;
class Recordset;
} // namespace Store

namespace Reference {

// The regions in name order.
inline const std::string kRegionQuery = "select * from oblasti order by obl;";
// The districts of one region in name order.
std::string districtQuery(std::int16_t kodObl);

// The record sets and codes of the regions editor, without its widgets. Both record sets are
// opened on the shared connection with server-side keyset cursors and optimistic locking, and
// are closed only just before they are opened again.
class RegionTables {
public:
    explicit RegionTables(const Store::Connection &cnBase);

    const std::shared_ptr<Store::Recordset> &rsObl() const { return m_rsObl; }
    const std::shared_ptr<Store::Recordset> &rsRaion() const { return m_rsRaion; }
    // The code of the region at each 1-based position of the region list; slot 0 holds 0.
    const std::vector<std::int16_t> &oblKod() const { return m_oblKod; }
    std::int16_t curKodObl() const { return m_curKodObl; }
    const std::string &sqlRaion() const { return m_sqlRaion; }

    // Oblasti: (re)opens the regions.
    void openRegions();
    // The reading part of AddOblasti: OblKod anew, then each region's name, from the first row
    // to the end. An empty table has no row to start from and gives no names.
    void readRegions(const std::function<void(const QString &name)> &addName);
    // The region at a 0-based list position becomes the chosen one (-1: none, code 0), and the
    // district query follows it. Error 9 for a position the region list does not have.
    void chooseRegion(int listPosition);
    // Puts the regions' record set on the region with this code; false when it is no longer stored.
    bool findRegion(const Store::Value &code);
    // The districts stored now for a region (read afresh: another desk may have added some).
    int districtCount(std::int16_t kodObl) const;
    // RaionSQL: the districts of the chosen region, as a further record set. Each step that fails
    // is skipped silently and the next one runs; assign is the last step.
    void openDistricts(const std::function<void()> &assign);

private:
    const Store::Connection &m_cnBase;
    std::shared_ptr<Store::Recordset> m_rsObl;
    std::shared_ptr<Store::Recordset> m_rsRaion;
    std::vector<std::int16_t> m_oblKod{0};
    std::int16_t m_curKodObl = 0;
    std::string m_sqlRaion;
};

// cmdAdd's step: a new row in the record set. While a row is being added already, that row stays
// as it is, so a second press stores no empty row.
void startRow(Store::Recordset &rs);
// cmdAddR's step: a new district, in the given region from the start, so that a district stored by
// a move of the district data control, before UpdateR, still belongs to a region.
void startDistrict(Store::Recordset &districts, std::int16_t kodObl);

// cmdUpdate's writes: the typed code's numeric value and the name into the current row, then
// Update. A refused value raises the store's error and leaves the edit pending, nothing written.
void saveRegion(Store::Recordset &regions, const QString &kodText, const QString &name);
// cmdUpdateR's writes: the district's code and name and the chosen region's code, then Update.
void saveDistrict(Store::Recordset &districts, const QString &kodText, const QString &name, std::int16_t kodObl);

// What "Удалить" of a region says. A region is deleted only when it has no district left: its
// districts would otherwise stay behind under a code that no list offers any more. With
// districts it is refused (allowed false, the text says why and what to do); without, the text
// asks, naming the region, and the default answer is not to delete.
struct RegionDelete {
    bool allowed = false;
    QString text;
};
RegionDelete regionDeleteQuestion(const QString &name, int districts);

// A save or delete refused because another desk or window changed or deleted the row meanwhile.
// Saving again could only be refused again, and the fields would go on showing a row that is no
// longer stored: the edit is given up, both lists are read again (the region shown stays the one
// with the same code while it is stored), and the message names what was typed and not stored, so
// that it can be entered again after a look at the other desk's change.
enum class RegionRows { Regions, Districts };
struct TypedField {
    QString caption; // the field's caption, as the message names it
    QString typed;
    std::string column;
};
struct RefusedRow {
    Store::Value code; // the code of the refused row as it was read
    QStringList lost;  // "caption «typed»" of each field whose text is not what is stored
};
// Ends the refused edit of the current row (typed: the code's field first) and tells what of the
// typed texts is lost; a delete loses no text.
RefusedRow abandonRefusedRow(Store::Recordset &rs, const std::vector<TypedField> &typed, bool deleting);
// What the clerk is told after such a refusal.
QString rowChangedMessage(RegionRows rows, bool deleting, const QStringList &lost);
// What "Удалить" of a district asks, naming it.
QString districtDeleteQuestion(const QString &name);

} // namespace Reference
