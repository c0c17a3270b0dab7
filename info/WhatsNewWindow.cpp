/*
 * Shows the release notes in a window that stays open beside its parent. showWhatsNew finds the
 * parent's open window or builds a new one; the constructor adds the menu item and the text field
 * and fills the field from whatsNewText. The field is in no layout, so placeText sets its geometry
 * by hand, once at the end of construction and again on each resize.
 */
#include "info/WhatsNewWindow.h"

#include "app/ErrorReporter.h"
#include "app/MessageBox.h"
#include "app/Twips.h"
#include "info/AboutWindow.h"

#include <QApplication>
#include <QMenuBar>
#include <QPlainTextEdit>

namespace Info {

QString whatsNewText()
{
    // Cuts the seven characters of "Версия " off versionLine, so "Версия 1.0.2" gives a heading
    // that starts "Kerlan 1.0.2". The prefix here must stay equal to the one versionLine writes.
    return QStringLiteral("Kerlan ") + versionLine().mid(QStringLiteral("Версия ").size()) +
           QStringLiteral(R"( — что нового

Реестр
• Главное окно растягивается: таблица абитуриентов занимает всё место, которое окно получает, списки становятся шире.
• В таблицу можно добавить столбцы «Баллы», «Факультет», «Специальность», «Отделение», «Форма обучения», «Форма оплаты» и «Номер приказа» (правая кнопка мыши на заголовке таблицы); выбор запоминается.
• Щелчок по заголовку столбца упорядочивает реестр по этому столбцу, второй щелчок — в обратном порядке; поиск и «Сброс» порядок сохраняют, «По порядку ввода» в том же меню его снимает.
• Ctrl+F переходит в поле поиска по фамилии.
• Заголовок окна называет программу и папку (или сервер) реестра.

Документы
• Документы называются по содержанию: вид, номер приказа или специальность, факультет, дата и время (например, «Приказ 125-к, Экономический факультет, 2027-01-02 10.15.doc»); прежний документ никогда не заменяется. Имена Result000n.doc можно оставить в «Настройке».
• Число документов в папке не ограничено.

Экспорт
• Кнопка «Закрыть»; если тексты документов изменены и не записаны, окно спрашивает, сохранить ли их.
• На вкладке «Акт» номер приказа выключен: акт составляется по всем абитуриентам факультета.

Окна
• Окно статистики открывается в пределах экрана, а то, что в него не помещается, прокручивается; длинные названия на диаграмме сокращаются, полное название показывает подсказка.
• Редактор областей спрашивает перед удалением области или района и не удаляет область, в которой есть районы.
• Окна и кнопки подписаны по-русски; у каждой кнопки и каждого пункта меню есть своя клавиша доступа (Alt+буква).
)");
}

WhatsNewWindow::WhatsNewWindow(App::MessageBoxInterface &box, QWidget *parent)
    : QMainWindow(parent, Qt::Window), m_box(box)
{
    // showWhatsNew looks the window up by this name; if the two differ, each call opens another
    // window.
    setObjectName(QStringLiteral("frmNew"));
    setWindowTitle(QStringLiteral("Новое в этой версии"));
    setWindowIcon(QApplication::windowIcon());
    App::placeTwips(this, 2250, 915, 8025, 6360);

    QAction *print = menuBar()->addAction(QStringLiteral("&Печать"));
    print->setObjectName(QStringLiteral("mnuPrint"));
    // The box is held by reference and used whenever the menu item is chosen, so it must outlive
    // the window, not just the call that opened it.
    connect(print, &QAction::triggered, this, [this] { m_box.tell(kPrintingText, App::MsgIcon::Information); });

    auto *central = new QWidget(this);
    setCentralWidget(central);
    m_text = new QPlainTextEdit(central);
    m_text->setObjectName(QStringLiteral("txtNew"));
    m_text->setAccessibleName(QStringLiteral("Новое в этой версии"));
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setReadOnly(true);
    m_text->setPlainText(whatsNewText());
    placeText();
}

void WhatsNewWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    placeText();
}

void WhatsNewWindow::placeText()
{
    // The throw leaves the lambda before setGeometry, so the field keeps its last geometry. With a
    // margin of 7 pixels, say, an inner width of 10 gives 10 - 14 = -4 and is refused, while 14
    // gives 0 and is accepted.
    App::runGuarded(
        [this] {
            const QWidget *inner = centralWidget();
            const int margin = App::twipsToPixels(100);
            const int width = inner->width() - 2 * margin;
            const int height = inner->height() - 2 * margin;
            if (width < 0 || height < 0)
                throw Store::Error(Store::ErrorNumber::InvalidPropertyValue,
                                   "Недопустимое значение свойства: окно меньше поля текста.", "Kerlan.frmNew");
            m_text->setGeometry(margin, margin, width, height);
        },
        App::ignoreFailure());
}

void showWhatsNew(App::MessageBoxInterface &box, QWidget *parent)
{
    // One window per parent: opening it again brings the open one forward, with what was typed in it.
    WhatsNewWindow *window =
        parent ? parent->findChild<WhatsNewWindow *>(QStringLiteral("frmNew"), Qt::FindDirectChildrenOnly) : nullptr;
    if (!window) {
        window = new WhatsNewWindow(box, parent);
        // Set here rather than in the constructor, so that a window built on the stack is not
        // deleted by its own closing.
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Clears only the minimized bit, so a maximized window stays maximized; show() alone would not
    // restore a minimized one.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace Info
