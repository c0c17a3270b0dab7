// Adding, changing and deleting applicants: the rules behind the five editing buttons.
#include "app/MessageBox.h"
#include "app/ProgramState.h"
#include "app/Texts.h"
#include "register/ApplicantFields.h"
#include "register/ApplicantKey.h"
#include "register/GridColumns.h"
#include "register/RegisterForm.h"
#include "register/SamePerson.h"
#include "settings/DeskSettings.h"
#include "shared/Lookups.h"
#include "store/Error.h"
#include "store/Schema.h"

#include <QStringList>

#include <algorithm>
#include <string_view>

namespace Register {

namespace {

int tableCount(const Store::Connection &connection)
{
    Store::Recordset rs;
    rs.open("select count(*) as n from abitur;", connection, Store::Option::OpenStatic, Store::Option::LockReadOnly,
            Store::Option::CmdText);
    return rs.field(0).toInt32();
}

void putPlaceholder(QString &text, const QString &placeholder)
{
    if (text.isEmpty())
        text = placeholder;
}

// The name fields, their columns and their captions as the window shows them.
struct NameField {
    RegisterForm::Field field;
    const char *column;
    QString caption;
};
const NameField kNameFields[] = {{RegisterForm::Field::Family, "family", QStringLiteral("Фамилия")},
                                 {RegisterForm::Field::Name, "name", QStringLiteral("Имя")},
                                 {RegisterForm::Field::Otch, "otch", QStringLiteral("Отчество")}};

QString storedText(const Store::Recordset &rs, const char *column)
{
    return App::storedAsText(rs.field(column));
}

// Whether the typed full name may be stored: asks first when another applicant has it (a change
// that keeps the applicant's own names asks nothing; a surname left empty names nobody to compare
// with). A check that cannot be made is told and stores nothing.
bool namesMayBeStored(App::MessageBoxInterface &box, const Store::Connection &connection,
                      const Store::Recordset &rsAbitur, const FullName &typed, bool adding)
{
    if (typed.family.trimmed() == kFamilyPlaceholder)
        return true;
    bool mayStore = false;
    App::runGuarded(
        [&] {
            std::optional<std::int32_t> self;
            if (!adding) {
                const FullName own{storedText(rsAbitur, "family"), storedText(rsAbitur, "name"),
                                   storedText(rsAbitur, "otch")};
                if (sameFullName(own, typed)) {
                    mayStore = true;
                    return;
                }
                self = rsAbitur.field("kod_id").toInt32();
            }
            mayStore = confirmSamePerson(box, connection, typed, self);
        },
        [&](const Store::Error &error) {
            box.tell(QStringLiteral("Абитуриент не сохранен: ") + App::plainErrorText(error), App::MsgIcon::Critical);
        });
    return mayStore;
}

// Whether the register's row holds this faculty and specialty.
bool keepsStoredPair(const Store::Recordset &rs, std::int16_t kodFac, std::int16_t kodSpec)
{
    const Store::Value fac = rs.field("kod_fac");
    const Store::Value spec = rs.field("kod_spec");
    return !fac.isNull() && !spec.isNull() && fac.toInt16() == kodFac && App::storedAsText(spec).toShort() == kodSpec;
}

} // namespace

void RegisterForm::applyControls(EditStep step)
{
    m_controls = nextControls(m_controls, step);
    m_shownControls = shownControls(m_controls, hasApplicant());
    emit controlsChanged(m_shownControls);
}

void RegisterForm::publishControls()
{
    const EditControls shown = shownControls(m_controls, hasApplicant());
    if (shown == m_shownControls)
        return;
    m_shownControls = shown;
    emit controlsChanged(m_shownControls);
}

void RegisterForm::syncGrid()
{
    App::runGuarded(
        [&] {
            if (m_browsing && hasApplicant())
                moveGrid(m_state.session.rsAbitur.absolutePosition());
        },
        App::ignoreFailure());
}

void RegisterForm::reopened()
{
    const bool addOpen = m_controls.update && !m_controls.add;
    applyControls(EditStep::Reopened);
    if (addOpen)
        setBrowsing(true); // the abandoned add leaves the grid moving the register again
}

void RegisterForm::clearTexts()
{
    m_texts = {};
    m_typed = {};
    emit textsChanged();
}

void RegisterForm::forgetTyped()
{
    m_typed = {};
    m_picked = {};
}

void RegisterForm::add()
{
    App::runGuarded(
        [&] {
            // Positions and counts travel as 16-bit values: refuse before anything is typed.
            if (tableCount(m_state.cnBase) >= kMaxApplicants) {
                m_box.tell(QStringLiteral("В реестре уже %1 абитуриентов: больше программа не вмещает. "
                                          "Нового абитуриента добавить нельзя.")
                               .arg(kMaxApplicants),
                           App::MsgIcon::Information);
                return;
            }
            applyControls(EditStep::AddStarted);
            emit focusRequested(Field::Family);
            clearTexts();
            // The other lists carry over (entry goes faculty by faculty); an enrolment order is
            // given later, never inherited from the applicant shown before.
            m_choices[index(Choice::Order)] = -1;
            emit choiceChanged(Choice::Order, -1);
            setCounter(QStringLiteral("Добавление новой записи."));
            setBrowsing(false);
        },
        m_report);
}

bool RegisterForm::prepareSave(std::int16_t &score)
{
    // Tabs and line breaks pasted with a name (from a table, a letter) become single spaces.
    // Another control character, or a name longer than its column holds, is refused before
    // anything is written, with the field named as the window shows it.
    for (const auto &[field, column, caption] : kNameFields)
        m_texts[index(field)] = App::breaksAsSpaces(m_texts[index(field)]);
    emit textsChanged();
    for (const auto &[field, column, caption] : kNameFields) {
        QString refused = App::controlCharacterMessage(caption, text(field));
        const std::size_t limit = Store::declaredTextLimit("abitur", column);
        // The column counts characters, not UTF-16 units.
        if (const auto length = static_cast<std::size_t>(text(field).toUcs4().size());
            refused.isEmpty() && limit > 0 && length > limit)
            refused =
                QStringLiteral("В поле «%1» %2 знаков, а поместится не больше %3.").arg(caption).arg(length).arg(limit);
        if (!refused.isEmpty()) {
            m_box.tell(refused + QStringLiteral(" Запись не сохранена."), App::MsgIcon::Exclamation);
            emit focusRequested(field);
            return false;
        }
    }
    putPlaceholder(m_texts[index(Field::Family)], kFamilyPlaceholder);
    putPlaceholder(m_texts[index(Field::Name)], kNamePlaceholder);
    putPlaceholder(m_texts[index(Field::Otch)], kOtchPlaceholder);
    emit textsChanged();
    const auto refuseScore = [&](const QString &why) {
        m_box.tell(QStringLiteral("Поле «Баллы»: ") + why + QStringLiteral(" Запись не сохранена."),
                   App::MsgIcon::Information);
        emit focusRequested(Field::Score);
        return false;
    };
    if (text(Field::Score).isEmpty())
        return refuseScore(QStringLiteral("баллы не введены."));
    const int highest = Settings::highestScore(m_state.programFolder);
    const std::optional<std::int16_t> parsed = parseScore(text(Field::Score));
    if (!parsed || *parsed > highest)
        return refuseScore(QStringLiteral("нужно ввести целое число от 0 до %1.").arg(highest));
    score = *parsed;
    return true;
}

std::vector<RegisterForm::Written> RegisterForm::writtenColumns(bool adding, std::int16_t score) const
{
    static constexpr std::array<const char *, kChoices> columns{"kod_fac",  "kod_spec",  "kod_otdel",
                                                                "kod_form", "kod_oplat", "kod_idp"};
    static const std::array<QString, kChoices> captions{
        QStringLiteral("Факультет"),      QStringLiteral("Специальность"), QStringLiteral("Отделение"),
        QStringLiteral("Форма обучения"), QStringLiteral("Форма оплаты"),  QStringLiteral("Номер приказа"),
    };
    const std::array<Store::Value, kChoices> codes{
        Store::Value(m_kodFac),   Store::Value(m_kodSpec.toStdString()),
        Store::Value(m_kodOtdel), Store::Value(m_kodForm),
        Store::Value(m_kodOplat), Store::Value(m_kodIdp),
    };
    std::vector<Written> written;
    for (const auto &[field, column, caption] : kNameFields)
        written.push_back({column, caption, Store::Value(text(field).toStdString()), text(field)});
    // A list that shows no choice writes no code: a change keeps the stored one, a new applicant
    // gets none. A faculty without specialties leaves the applicant none (never another faculty's).
    const bool facultyWithoutSpecialties =
        m_choices[index(Choice::Faculty)] >= 0 && !m_specialtiesUnread && m_specialties.count == 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const App::LookupList &list = entries(static_cast<Choice>(i));
        if (m_choices[i] >= 0)
            written.push_back(
                {columns[i], captions[i], codes[i], list.naim.value(static_cast<qsizetype>(m_choices[i]) + 1)});
        else if (adding || (i == index(Choice::Specialty) && facultyWithoutSpecialties))
            written.push_back({columns[i], captions[i], Store::Value(), QString()});
    }
    written.push_back(
        {"kol_bal", QStringLiteral("Баллы"), Store::Value(static_cast<int>(score)), QString::number(score)});
    return written;
}

bool RegisterForm::pairIsHeld(bool adding, const std::vector<Written> &written)
{
    // The codes the row holds after the save: the ones written, else (a change) the stored ones.
    const auto savedCode = [&](const char *column) {
        for (const Written &w : written)
            if (std::string_view(w.column) == column)
                return w.value;
        return adding ? Store::Value() : m_state.session.rsAbitur.field(column);
    };
    bool held = false;
    bool noFaculty = false;
    const bool checked = App::runGuarded(
        [&] {
            const Store::Value spec = savedCode("kod_spec");
            if (spec.isNull()) {
                held = true;
                return;
            }
            const Store::Value fac = savedCode("kod_fac");
            noFaculty = fac.isNull();
            if (noFaculty)
                return;
            // Both are codes (16-bit numbers), written back as numbers.
            const std::int16_t kodFac = fac.toInt16();
            const std::int16_t kodSpec = App::storedAsText(spec).toShort();
            // A change that leaves the row the pair «Изменить» has just read afresh stores no new
            // pair (the write is refused if another desk changed it meanwhile): the faculty's
            // specialties as this desk keeps them answer, with no round trip. A pair they do not
            // hold, and every pair a save would newly store, is asked of the server.
            if (!adding && keepsStoredPair(m_state.session.rsAbitur, kodFac, kodSpec) &&
                Shared::keptSpecialtiesHold(m_state, kodFac, kodSpec)) {
                held = true;
                return;
            }
            Store::Recordset rs;
            rs.open("select count(*) as n from spec where kod_fac=" + std::to_string(kodFac) +
                        " and kod_spec=" + std::to_string(kodSpec) + ";",
                    m_state.cnBase, Store::Option::OpenStatic, Store::Option::LockReadOnly, Store::Option::CmdText);
            held = rs.field(0).toInt32() > 0;
        },
        [&](const Store::Error &error) {
            m_box.tell(QStringLiteral("Абитуриент не сохранен: не удалось проверить специальность факультета: ") +
                           App::plainErrorText(error),
                       App::MsgIcon::Critical);
        });
    if (!checked || held)
        return held;
    if (noFaculty) {
        m_box.tell(QStringLiteral("У абитуриента указана специальность, но не факультет: выберите факультет и его "
                                  "специальность. Запись не сохранена."),
                   App::MsgIcon::Exclamation);
        return false;
    }
    const int faculty = m_choices[index(Choice::Faculty)];
    const QString named =
        faculty >= 0 ? QStringLiteral(" «%1»").arg(entries(Choice::Faculty).naim.value(faculty + 1)) : QString();
    m_box.tell(QStringLiteral("Специальность абитуриента не относится к факультету%1: выберите специальность "
                              "этого факультета. Запись не сохранена.")
                   .arg(named),
               App::MsgIcon::Exclamation);
    return false;
}

bool RegisterForm::storeApplicant(bool adding, const std::vector<Written> &written, bool &rowChanged)
{
    Store::Recordset &rs = m_state.session.rsAbitur;
    rowChanged = false;
    return App::runGuarded(
        [&] {
            if (adding)
                rs.addNew();
            for (const Written &w : written)
                rs.setField(w.column, w.value);
            rs.update();
        },
        [&](const Store::Error &error) {
            App::runGuarded([&] { rs.cancelUpdate(); }, App::ignoreFailure());
            if (!adding && error.number() == Store::ErrorNumber::RowChanged) {
                rowChanged = true;
                return;
            }
            m_box.tell(QStringLiteral("Абитуриент не сохранен: ") + App::plainErrorText(error), App::MsgIcon::Critical);
        });
}

void RegisterForm::gridOnRegisterRowsAt(int position)
{
    openGrid();
    m_grid.rebind();
    if (hasApplicant())
        moveGrid(position);
}

void RegisterForm::showSavedInGrid(Saved saved, const Store::Value &key)
{
    Store::Recordset &grid = m_state.session.rsGrid;
    const Store::Recordset &rs = m_state.session.rsAbitur;
    const QString &sql = m_state.session.sqlAbitur;
    const RegisterOrder order{m_state.session.orderColumn, m_state.session.orderDescending};
    if (saved == Saved::Deleted) {
        grid.dropRow(kKeyColumn, key); // gone from every query
    } else {
        // Normally the grid holds the register's rows at the same places.
        const int held = saved == Saved::Added ? 0 : sameApplicantRow(rs, m_position, grid);
        bool inPlace = held > 0;
        if (inPlace && ordersByColumn(sql, order)) {
            // In a chosen order his place moves only with the value of that column.
            const std::string column = order.column.toStdString();
            inPlace = grid.cell(held - 1, grid.fieldIndex(column)) == rs.field(column);
        }
        if (inPlace)
            grid.readRowAgain(kKeyColumn, key);
        else if (held == 0 && !ordersByColumn(sql, order) && inKeyOrder(sql))
            grid.readRowAgain(kKeyColumn, key, placeInKeyOrder(grid, key));
        else
            grid.requery(Store::Option::Unspecified);
    }
    m_grid.rebind();
    if (hasApplicant())
        moveGrid(m_position);
}

bool RegisterForm::saveNew()
{
    std::int16_t score = 0;
    bool rowChanged = false;
    if (!prepareSave(score))
        return false;
    const std::vector<Written> written = writtenColumns(true, score);
    if (!pairIsHeld(true, written) ||
        !namesMayBeStored(m_box, m_state.cnBase, m_state.session.rsAbitur,
                          {text(Field::Family), text(Field::Name), text(Field::Otch)}, true) ||
        !storeApplicant(true, written, rowChanged))
        return false;
    // The applicant is stored: whatever fails after this is reported and the rest still runs, so
    // the register always returns to browsing (a new applicant outside a search's rows, for one,
    // has no row in the grid).
    forgetTyped();
    App::runEachStep(m_report, {
                                   [&] { applyControls(EditStep::AddSaved); },
                                   [&] {
                                       const Store::Recordset &rs = m_state.session.rsAbitur;
                                       setRange(rs.recordCount());
                                       setValue(rs.absolutePosition());
                                   },
                                   [&] { showCounter(); },
                                   [&] { showSavedInGrid(Saved::Added, m_state.session.rsAbitur.field(kKeyColumn)); },
                                   [&] { gridVid(); },
                                   [&] { setBrowsing(true); },
                               });
    syncGrid();
    // The next applicant is typed from the surname on, whichever control pressed the save.
    emit focusRequested(Field::Family);
    return true;
}

void RegisterForm::change()
{
    Store::Recordset &rs = m_state.session.rsAbitur;
    bool gone = false;
    Store::Value key;
    const bool opened = App::runGuarded(
        [&] {
            // The row is read afresh before the change opens (another desk may have changed or
            // deleted it): what the user has not typed or picked shows the row as stored now, and
            // the write compares with it. He is read through the register's own query, so that a
            // row that has left the current search is not changed unseen; the other rows stay as
            // they were read.
            key = keyAt(rs, rs.absolutePosition());
            if (key.isNull()) {
                // Rows without a key: the register is read again and the change opens at the same place.
                rs.requery(Store::Option::Unspecified);
                rs.setAbsolutePosition(m_position);
                setRange(rs.recordCount());
            } else if (rs.readRowAgain(kKeyColumn, key) == 0) {
                gone = true;
                return;
            }
            refreshUntouched();
            applyControls(EditStep::ChangeStarted);
            setBrowsing(false);
        },
        m_report);
    if (opened && !gone)
        return;
    if (gone) {
        // Nor does the grid go on showing him.
        App::runGuarded(
            [&] {
                if (m_state.session.rsGrid.dropRow(kKeyColumn, key))
                    m_grid.rebind();
            },
            App::ignoreFailure());
        m_box.tell(QStringLiteral("Этого абитуриента больше нет среди записей текущего поиска. Изменение не начато."),
                   App::MsgIcon::Information);
    }
    // The register may now stand on another row: show the row it holds at the position, so that
    // no command acts on an applicant that is not shown.
    App::runGuarded(
        [&] {
            showAtPosition();
            showCounter();
        },
        App::ignoreFailure());
    syncGrid();
}

bool RegisterForm::saveChange()
{
    std::int16_t score = 0;
    if (!prepareSave(score))
        return false;
    const std::vector<Written> written = writtenColumns(false, score);
    if (!pairIsHeld(false, written) ||
        !namesMayBeStored(m_box, m_state.cnBase, m_state.session.rsAbitur,
                          {text(Field::Family), text(Field::Name), text(Field::Otch)}, false))
        return false;
    bool rowChanged = false;
    if (!storeApplicant(false, written, rowChanged)) {
        // Refused for any other reason the change stays open with everything typed; refused
        // because the row changed meanwhile, the clerk sees the applicant as stored now.
        if (rowChanged)
            showAfterRowChanged(Refused::Change, written);
        return false;
    }
    forgetTyped();
    App::runEachStep(m_report, {
                                   [&] { applyControls(EditStep::ChangeSaved); },
                                   [&] { showSavedInGrid(Saved::Changed, m_state.session.rsAbitur.field(kKeyColumn)); },
                                   [&] { gridVid(); },
                                   [&] { setBrowsing(true); },
                               });
    syncGrid();
    emit focusRequested(Field::Family);
    return true;
}

void RegisterForm::remove()
{
    if (!hasApplicant())
        return; // nobody to delete: the button is off, and a stray call asks nothing
    setBrowsing(false);
    Store::Value key;
    const Deletion deletion = deleteRecord(key);
    if (deletion == Deletion::RowChanged) {
        showAfterRowChanged(Refused::Delete, {});
        return;
    }
    // Each step runs whatever failed before it: the register browses again on every path (else
    // the grid would stop moving it, and show one applicant while the fields show another).
    App::runEachStep(m_report, {
                                   [&] { showCounter(); },
                                   [&] {
                                       if (deletion == Deletion::Deleted)
                                           showSavedInGrid(Saved::Deleted, key);
                                       else if (deletion == Deletion::Failed)
                                           gridOnRegisterRowsAt(m_position);
                                   },
                                   [&] { applyControls(EditStep::Deleted); },
                                   [&] { gridVid(); },
                               });
    setBrowsing(true);
    publishControls();
    syncGrid();
}

QString RegisterForm::deleteQuestion() const
{
    // The applicant the delete acts on: the register's row, whatever the fields were typed into.
    const Store::Recordset &rs = m_state.session.rsAbitur;
    QStringList names;
    QString faculty;
    App::runGuarded(
        [&] {
            for (const char *column : {"family", "name", "otch"})
                if (const QString name = storedText(rs, column); !name.isEmpty())
                    names << name;
            const Store::Value code = rs.field("kod_fac");
            const App::LookupList &faculties = entries(Choice::Faculty);
            if (!code.isNull())
                if (const int p = Shared::FindKodPos(faculties.count, code.toInt16(), faculties); p >= 1)
                    faculty = faculties.naim[static_cast<std::size_t>(p)];
        },
        App::ignoreFailure());
    QString line = names.join(QLatin1Char(' '));
    if (!faculty.isEmpty())
        line += QStringLiteral(", ") + faculty;
    return QStringLiteral("Удалить абитуриента?") + (line.isEmpty() ? QString() : QStringLiteral("\n") + line);
}

RegisterForm::Deletion RegisterForm::deleteRecord(Store::Value &key)
{
    Store::Recordset &rs = m_state.session.rsAbitur;
    bool rowChanged = false;
    bool deleted = false;
    const bool done = App::runGuarded(
        [&] {
            // "Нет" is the default: Enter alone never deletes.
            if (m_box.show(deleteQuestion(), App::kTitle, App::MsgIcon::None, App::MsgButtons::YesNoDefaultNo) ==
                App::MsgAnswer::Yes) {
                key = rs.field(kKeyColumn);
                rs.deleteCurrent(Store::Option::AffectCurrent); // the register without him, on his follower
                deleted = true;
            }
            showAtPosition();
        },
        [&](const Store::Error &error) {
            if (error.number() == Store::ErrorNumber::RowChanged)
                rowChanged = true;
            else
                App::reportPlain(m_box)(error);
        });
    if (rowChanged)
        return Deletion::RowChanged;
    if (done)
        return deleted ? Deletion::Deleted : Deletion::Declined;
    // A delete that failed otherwise: the register is read afresh, and the grid then shows the
    // rows it read, so both show the rows as they are stored.
    App::runGuarded(
        [&] {
            rs.requery(Store::Option::Unspecified);
            showAtPosition();
        },
        App::ignoreFailure());
    return Deletion::Failed;
}

void RegisterForm::showAtPosition()
{
    // A smaller register lowers a position beyond its end; an empty one shows nobody.
    setRange(m_state.session.rsAbitur.recordCount());
    if (!hasApplicant()) {
        readTexts();
        return;
    }
    m_state.session.rsAbitur.setAbsolutePosition(m_position);
    loadTxt();
    showChoices();
}

bool RegisterForm::adding() const
{
    return m_controls.update && !m_controls.add;
}

bool RegisterForm::changing() const
{
    return m_controls.ok && !m_browsing;
}

bool RegisterForm::somethingTyped() const
{
    return std::find(m_typed.begin(), m_typed.end(), true) != m_typed.end() ||
           std::find(m_picked.begin(), m_picked.end(), true) != m_picked.end();
}

bool RegisterForm::abandon()
{
    if (!adding() && !changing())
        return false;
    if (somethingTyped() &&
        m_box.show(adding() ? QStringLiteral("Отменить добавление абитуриента? Введённое не будет сохранено.")
                            : QStringLiteral("Отменить изменение абитуриента? Изменения не будут сохранены."),
                   App::kTitle, App::MsgIcon::Question, App::MsgButtons::YesNoDefaultNo) != App::MsgAnswer::Yes)
        return false;
    endEdit();
    return true;
}

bool RegisterForm::mayClose()
{
    if ((!adding() && !changing()) || !somethingTyped())
        return true;
    switch (m_box.show(adding() ? QStringLiteral("Новый абитуриент не сохранён. Сохранить изменения?")
                                : QStringLiteral("Изменения абитуриента не сохранены. Сохранить изменения?"),
                       App::kTitle, App::MsgIcon::Question, App::MsgButtons::YesNoCancel)) {
    case App::MsgAnswer::Yes:
        return adding() ? saveNew() : saveChange();
    case App::MsgAnswer::No:
        endEdit();
        return true;
    default:
        return false;
    }
}

void RegisterForm::endEdit()
{
    forgetTyped();
    App::runEachStep(m_report, {
                                   [&] { applyControls(EditStep::Abandoned); },
                                   [&] { showAtPosition(); },
                                   [&] { showCounter(); },
                               });
    setBrowsing(true);
    publishControls();
    syncGrid();
    emit focusRequested(Field::Family);
}

} // namespace Register
