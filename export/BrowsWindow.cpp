#include "export/BrowsWindow.h"

#include "app/ErrorReporter.h"
#include "app/ProgramState.h"
#include "app/Twips.h"
#include "export/BrowsForm.h"
#include "export/DocumentWriter.h"
#include "print/Preview.h"
#include "shared/ChoiceList.h"
#include "shared/Controls.h"
#include "shared/Lookups.h"
#include "shared/TextTips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextCursor>

namespace Export {

namespace {

// Places inside a page of ssShapka are measured from the tab control's top, strip included.
constexpr int kTabStrip = 360;
constexpr int kListHeight = 315;
constexpr int kLineHeight = 255;
// The document line runs under the buttons and the tab control, across the window.
constexpr int kDocumentLineY = 5445;
// Under that line: the buttons that print the saved document or save it as PDF, and "Закрыть"
// at the window's right edge.
constexpr int kDocumentButtonsY = 5760;
constexpr int kWindowHeight = 6255;

// The window's labels, lblCount too, are blue on a transparent background.
QLabel *newLabel(QWidget *parent, const char *name, const QString &caption)
{
    auto *label = Shared::coloured(Shared::named(new QLabel(caption, parent), name), Qt::blue);
    label->setAutoFillBackground(false);
    return label;
}

// The label takes its size from its caption, so this suits fixed captions; labels that start empty
// are made with newLabel() and given a rectangle.
QLabel *addLabel(QWidget *parent, const char *name, const QString &caption, int x, int y)
{
    QLabel *label = newLabel(parent, name, caption);
    label->move(App::twipsToPixels(x), App::twipsToPixels(y));
    label->adjustSize();
    return label;
}

Shared::ChoiceList *addList(QWidget *parent, const char *name, const QString &accessibleName, int x, int y, int width)
{
    return Shared::placed(new Shared::ChoiceList(parent), name, x, y, width, kListHeight, accessibleName);
}

QCheckBox *addCheckBox(QWidget *parent, const char *name, const QString &caption, int x, int y)
{
    return Shared::placed(new QCheckBox(caption, parent), name, x, y, 1935, kLineHeight, App::visibleCaption(caption));
}

// The window has no default button: Enter in a field must not start an export or a save.
QPushButton *addButton(QWidget *parent, const char *name, const QString &caption, int x)
{
    // The buttons end at 5040 + 375 = 5415, level with the bottom of the tab control (120 + 5295)
    // and 30 twips above the document line.
    return Shared::placedButton(parent, name, caption, x, 5040, 1095, 375);
}

// A sheet of paper with lines: the window's own icon.
QIcon exportIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkBlue);
    painter.setBrush(Qt::white);
    painter.drawRect(6, 2, 20, 27);
    // Draws five lines, at y = 8, 12, 16, 20 and 24, inside the sheet.
    for (int y = 8; y <= 24; y += 4)
        painter.drawLine(10, y, 22, y);
    return QIcon(pixmap);
}

// Keeps the stored form of the field's text within `limit` characters (cutToStoredLimit).
void limitLength(QPlainTextEdit &edit, qsizetype limit)
{
    // cutToStoredLimit() shortens this copy in place and returns where the cursor belongs
    // afterwards; a negative result means the field can stay untouched, which spares its cursor
    // and undo history.
    QString text = edit.toPlainText();
    const qsizetype begin = cutToStoredLimit(text, edit.textCursor().position(), limit);
    if (begin < 0)
        return;
    // This function runs from the field's own textChanged, and setPlainText() would emit that
    // signal again. The caller reads the field after the cut, so it loses nothing by the silence.
    const QSignalBlocker blocker(&edit);
    edit.setPlainText(text);
    // setPlainText() puts the cursor at the start of the text, so it is moved back to where the
    // typing was.
    QTextCursor at = edit.textCursor();
    at.setPosition(static_cast<int>(begin));
    edit.setTextCursor(at);
}

struct FieldPlace {
    int labelX, labelY, x, y, width, height;
};
// Places of the seven fields and their labels, in TextField order.
constexpr FieldPlace kFieldPlaces[TextFieldCount] = {
    {240, 600, 240, 840, 5055, 1815},    // txtPrikaz
    {240, 2880, 240, 3120, 4935, 1935},  // txtOsnov
    {240, 600, 240, 840, 4935, 855},     // txtShapka
    {240, 1800, 240, 2040, 4935, 1815},  // txtPredstav
    {360, 4080, 240, 4320, 1575, 375},   // txtData
    {2160, 4080, 2040, 4320, 2775, 375}, // txtOtvet
    {240, 600, 240, 840, 4935, 3375},    // txtAct
};

} // namespace

BrowsWindow::BrowsWindow(App::ProgramState &state, App::MessageBoxInterface &box, Word::DocumentViewer &viewer,
                         SeedSource seed, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_state(state), m_writer(std::make_unique<DocumentWriter>(state, box, viewer, std::move(seed))),
      m_preview(std::make_unique<Print::PreviewDialog>(this))
{
    setObjectName("frmBrows");
    setWindowTitle(QStringLiteral("Экспорт"));
    setWindowIcon(exportIcon());
    setModal(true);
    // The places are laid out for the classic 8-point dialog font; a larger one would cut captions.
    QFont dialogFont = font();
    dialogFont.setPointSizeF(8.25);
    setFont(dialogFont);
    m_form = new BrowsForm(state, box, *m_writer, this);
    m_form->setPreview(m_preview.get());
    buildControls();
    new Shared::TextTips(this);
    setFixedSize(App::twipsToPixels(8025), App::twipsToPixels(kWindowHeight));
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    connect(m_cboPlata, &Shared::ChoiceList::chosen, m_form, &BrowsForm::plataChosen);
    connect(m_cboForm, &Shared::ChoiceList::chosen, m_form, &BrowsForm::formChosen);
    connect(m_cboPrikaz, &Shared::ChoiceList::chosen, m_form, &BrowsForm::prikazChosen);
    connect(m_cboFacultet, &Shared::ChoiceList::chosen, m_form, &BrowsForm::facultetChosen);
    connect(m_chkPrikaz, &QCheckBox::toggled, m_form, &BrowsForm::useOrderTicked);
    connect(m_chkBall, &QCheckBox::toggled, m_form, &BrowsForm::ballTicked);
    connect(m_ssShapka, &QTabWidget::currentChanged, m_form, &BrowsForm::tabChosen);
    connect(m_cmdUpdate, &QPushButton::clicked, m_form, &BrowsForm::save);
    connect(m_cmdBrows, &QPushButton::clicked, m_form, &BrowsForm::runExport);
    connect(m_cmdPreview, &QPushButton::clicked, m_form, &BrowsForm::previewDocument);
    connect(m_cmdPdf, &QPushButton::clicked, m_form, &BrowsForm::saveDocumentPdf);
    connect(m_form, &BrowsForm::textReplaced, this, &BrowsWindow::showText);
    connect(m_form, &BrowsForm::flagsChanged, this, &BrowsWindow::showFlags);
    connect(m_form, &BrowsForm::countCaptionChanged, this, [this](const QString &caption) {
        m_lblCount->setText(caption);
        showDocument();
    });
    showFlags();
}

// Defined here, where DocumentWriter is a complete type, as the unique_ptr needs in order to
// delete it.
BrowsWindow::~BrowsWindow() = default;

void BrowsWindow::buildControls()
{
    addLabel(this, "Label8", QStringLiteral("Форма оплаты"), 120, 360);
    m_cboPlata = addList(this, "cboPlata", QStringLiteral("Форма оплаты"), 120, 600, 2175);
    addLabel(this, "Label7", QStringLiteral("Форма обучения"), 120, 1080);
    m_cboForm = addList(this, "cboForm", QStringLiteral("Форма обучения"), 120, 1320, 2175);

    auto *frPrikaz = new QGroupBox(QStringLiteral("Номер приказа"), this);
    frPrikaz->setObjectName("frPrikaz");
    App::placeTwips(frPrikaz, 120, 1800, 2175, 1215);
    m_cboPrikaz = addList(frPrikaz, "cboPrikaz", QStringLiteral("Номер приказа"), 120, 360, 1935);
    m_chkPrikaz = addCheckBox(frPrikaz, "chkPrikaz", QStringLiteral("&Учитывать приказ"), 120, 840);
    m_chkPrikaz->setChecked(true);

    m_chkBall = addCheckBox(this, "chkBall", QStringLiteral("&Ставить баллы"), 240, 3120);

    m_frFacultet = new QGroupBox(QStringLiteral("Факультеты"), this);
    m_frFacultet->setObjectName("frFacultet");
    App::placeTwips(m_frFacultet, 120, 3600, 2175, 1095);
    m_cboFacultet = addList(m_frFacultet, "cboFacultet", QStringLiteral("Факультет"), 120, 480, 1935);

    // Empty until an export has counted its applicants.
    m_lblCount = newLabel(this, "lblCount", QString());
    App::placeTwips(m_lblCount, 120, 4800, 2175, kLineHeight);
    m_lblDocument = newLabel(this, "lblDocument", QString());
    App::placeTwips(m_lblDocument, 120, kDocumentLineY, 7815, kLineHeight);

    m_cmdBrows = addButton(this, "cmdBrows", QStringLiteral("&Экспорт"), 120);
    m_cmdUpdate = addButton(this, "cmdUpdate", QStringLiteral("&Записать"), 1320);
    // Closing asks about texts not yet written, as every other way of closing the window does.
    QPushButton *close = Shared::placed(new QPushButton(QStringLiteral("За&крыть"), this), "cmdClose", 6840,
                                        kDocumentButtonsY, 1095, 375);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    m_cmdPreview = Shared::placedButton(this, "cmdPreview", QStringLiteral("&Просмотр и печать…"), 120,
                                        kDocumentButtonsY, 1815, 375);
    m_cmdPdf =
        Shared::placedButton(this, "cmdPdf", QStringLiteral("Сох&ранить PDF"), 2040, kDocumentButtonsY, 1455, 375);
    for (QPushButton *button : {m_cmdPreview, m_cmdPdf})
        button->setToolTip(QStringLiteral("Документ последнего экспорта"));

    m_ssShapka = new QTabWidget(this);
    m_ssShapka->setObjectName("ssShapka");
    m_ssShapka->setAccessibleName(QStringLiteral("Тексты документов"));
    App::placeTwips(m_ssShapka, 2520, 120, 5415, 5295);
    QWidget *pages[3];
    const QString tabs[3] = {QStringLiteral("Приказы"), QStringLiteral("Представления"), QStringLiteral("Акт")};
    for (int t = 0; t < 3; ++t) {
        pages[t] = new QWidget;
        m_ssShapka->addTab(pages[t], tabs[t]);
    }
    for (int f = 0; f < TextFieldCount; ++f)
        m_fields[static_cast<std::size_t>(f)] = addTextField(f, pages[textFields()[static_cast<std::size_t>(f)].tab]);
}

QWidget *BrowsWindow::addTextField(int field, QWidget *page)
{
    const TextFieldInfo &info = textFields()[static_cast<std::size_t>(field)];
    const FieldPlace &place = kFieldPlaces[field];
    addLabel(page, info.labelName, info.label, place.labelX, place.labelY - kTabStrip);
    QWidget *widget = nullptr;
    if (info.multiLine) {
        auto *edit = new QPlainTextEdit(info.initialText, page);
        // Tab moves on to the next control, as in every other text box, rather than typing a tab.
        edit->setTabChangesFocus(true);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        if (field == Osnov) {
            edit->setLineWrapMode(QPlainTextEdit::NoWrap);
            edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        }
        connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, field, limit = info.maxLength] {
            limitLength(*edit, limit);
            m_form->textChanged(field, storedForm(edit->toPlainText()));
        });
        widget = edit;
    } else {
        auto *edit = new QLineEdit(info.initialText, page);
        edit->setMaxLength(info.maxLength);
        connect(edit, &QLineEdit::textChanged, this,
                [this, field](const QString &text) { m_form->textChanged(field, text); });
        widget = edit;
    }
    widget->setObjectName(info.objectName);
    widget->setAccessibleName(info.label);
    App::placeTwips(widget, place.x, place.y - kTabStrip, place.width, place.height);
    return widget;
}

// The form already holds this text. With signals on, the editor would send it back through
// textChanged(), replacing the exact text read from the row, which BrowsForm later compares to
// tell edited fields from untouched ones.
void BrowsWindow::showText(int field, const QString &text)
{
    QWidget *widget = m_fields[static_cast<std::size_t>(field)];
    const QSignalBlocker blocker(widget);
    if (auto *edit = qobject_cast<QPlainTextEdit *>(widget))
        edit->setPlainText(text);
    else if (auto *line = qobject_cast<QLineEdit *>(widget))
        line->setText(text);
}

void BrowsWindow::showDocument()
{
    // The clerk finds the last saved document by this line even where no viewer showed it. A path
    // too long for the line loses its middle, never the file name; the tool tip holds it whole.
    const QString path = QDir::toNativeSeparators(m_writer->lastSaved());
    if (path.isEmpty())
        return;
    const QString line = QStringLiteral("Документ: ") + path;
    const QFontMetrics metrics = m_lblDocument->fontMetrics();
    const int width = m_lblDocument->contentsRect().width();
    // The folder gives up its middle first, so that the file name, which says what the document
    // holds, stays whole; only a name too long for the line loses part of itself.
    const QString name = QFileInfo(m_writer->lastSaved()).fileName();
    const QString head = line.left(line.size() - name.size());
    const int room = width - metrics.horizontalAdvance(name);
    const QString shown = metrics.horizontalAdvance(line) <= width ? line
                          : room > metrics.horizontalAdvance(QStringLiteral("Документ: …"))
                              ? metrics.elidedText(head, Qt::ElideMiddle, room) + name
                              : metrics.elidedText(line, Qt::ElideMiddle, width);
    m_lblDocument->setText(shown);
    m_lblDocument->setToolTip(path);
}

void BrowsWindow::showFlags()
{
    const ControlStates states = controlStates(m_form->flags());
    m_cmdUpdate->setEnabled(states.cmdUpdate);
    m_cmdBrows->setEnabled(states.cmdBrows);
    m_cboPrikaz->setEnabled(states.cboPrikaz);
    m_chkPrikaz->setEnabled(states.chkPrikaz);
    m_cboPrikaz->setToolTip(states.orderHint);
    m_chkPrikaz->setToolTip(states.orderHint);
    m_frFacultet->setEnabled(states.frFacultet);
    m_cmdPreview->setEnabled(states.documentOutputs);
    m_cmdPdf->setEnabled(states.documentOutputs);
    if (m_form->flags().exporting)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void BrowsWindow::closeEvent(QCloseEvent *event)
{
    if (m_form->mayClose())
        event->accept();
    else
        event->ignore();
}

// Keys arrive here when the focused control has not used them. Escape without modifiers is
// accepted and goes no further, the rest goes to QDialog, and the window's close button keeps
// working.
void BrowsWindow::keyPressEvent(QKeyEvent *event)
{
    // No cancel button either: Escape would close the window and drop the unsaved texts.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Fills the lists while the form is not ready, because a choice made during filling could load a
// pair whose other code is still 0; in the ready window that would create a row for it. The
// faculty list can wait until later, as a faculty choice loads no texts.
void BrowsWindow::load()
{
    // An empty reference table leaves its list without entries (and its code at 0); there is
    // nothing to report for it here.
    const App::FailureHandler emptyList = App::ignoreFailure();
    m_form->setReady(false);
    App::runEachStep(emptyList, {
                                    [this] { Shared::fillChoiceList(*m_cboForm, m_state.lookups.lstForm); },
                                    [this] { Shared::fillChoiceList(*m_cboPlata, m_state.lookups.lstOplata); },
                                    [this] { Shared::fillChoiceList(*m_cboPrikaz, m_state.lookups.lstPrikaz); },
                                });
    m_form->setReady(true);
    {
        // The form is told of the tab once, by the direct call below. The signal would not do for
        // that: setCurrentIndex(0) emits nothing when the first tab is already current.
        const QSignalBlocker blocker(m_ssShapka);
        m_ssShapka->setCurrentIndex(0);
    }
    m_form->tabChosen(0);
    App::runGuarded([this] { Shared::fillChoiceList(*m_cboFacultet, m_state.lookups.lstFacultet); }, emptyList);
    m_chkBall->setChecked(false);
    // toggled is emitted only if the box had been ticked, so the form is also told directly.
    m_form->ballTicked(false);
}

// The window lives on the stack for as long as exec() runs, that is until the clerk closes it, so
// load() has to come first.
void openBrowsWindow(App::ProgramState &state, App::MessageBoxInterface &box, Word::DocumentViewer &viewer,
                     QWidget *parent)
{
    BrowsWindow window(state, box, viewer, clockSeed(), parent);
    window.load();
    window.exec();
}

} // namespace Export
