#include "search/SearchFrame.h"

#include "shared/Controls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace Search {

using Shared::control;

SearchFrame::SearchFrame(App::ProgramState &state, App::MessageBoxInterface &box, Register::RegisterHost &host,
                         QGroupBox *frame)
    : QObject(frame), m_search(state, box, host), m_label9(control<QLabel>(frame, "Label9", 120, 300, 2295, 255)),
      m_txtFamilyF(control<QLineEdit>(frame, "txtFamilyF", 120, 540, 2295, 375)),
      m_chkFind(control<QCheckBox>(frame, "chkFind", 120, 1020, 2295, 315)),
      m_cmdFind(control<QPushButton>(frame, "cmdFind", 120, 1500, 1095, 375)),
      m_cmdSbros(control<QPushButton>(frame, "cmdSbros", 1320, 1500, 1095, 375))
{
    m_label9->setText(QStringLiteral("Фа&милия"));
    m_label9->setBuddy(m_txtFamilyF);
    // The register's own surname field is "Фамилия" too; this one says what it is for.
    m_txtFamilyF->setAccessibleName(SurnameSearch::fieldCaption());
    m_chkFind->setText(QStringLiteral("Рас&ширенный поиск"));
    m_chkFind->setToolTip(QStringLiteral("Помогает если вы не знаете фамилию"));
    m_chkFind->setAccessibleName(QStringLiteral("Расширенный поиск"));
    m_cmdFind->setText(QStringLiteral("&Найти"));
    m_cmdSbros->setText(QStringLiteral("&Сброс"));

    // Ctrl+F (the access key of the field's caption too) goes to the search field from anywhere in
    // the window, its text selected for typing over.
    auto *find = new QShortcut(QKeySequence::Find, frame);
    find->setObjectName(QStringLiteral("keyFind"));
    connect(find, &QShortcut::activated, this, [this] {
        m_txtFamilyF->setFocus(Qt::ShortcutFocusReason);
        m_txtFamilyF->selectAll();
    });

    // Enter in the search field runs the search, not the register window's default button.
    m_txtFamilyF->installEventFilter(this);
    connect(m_cmdFind, &QPushButton::clicked, this,
            [this] { m_search.find(m_txtFamilyF->text(), m_chkFind->isChecked()); });
    connect(m_cmdSbros, &QPushButton::clicked, this, [this] { m_search.reset(); });
}

bool SearchFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_txtFamilyF && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the keypad arrives with KeypadModifier set, so that bit is masked off first;
        // Ctrl+Enter and the like still go on to the base class.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            m_cmdFind->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void SearchFrame::restoreStartState()
{
    // Only the widgets go back; what m_search remembers of the last exact search stays.
    m_txtFamilyF->clear();
    m_chkFind->setChecked(false);
}

void restoreSearchFrames(QWidget *window)
{
    if (window)
        for (SearchFrame *frame : window->findChildren<SearchFrame *>())
            frame->restoreStartState();
}

void buildSearchFrame(App::ProgramState &state, App::MessageBoxInterface &box, Register::RegisterHost &host,
                      QGroupBox *frame)
{
    // The pointer need not be kept: the constructor makes the group box the parent, which deletes
    // the object.
    new SearchFrame(state, box, host, frame);
}

} // namespace Search
