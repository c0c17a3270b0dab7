#include "app/Splash.h"

#include "app/Twips.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace App {

Splash::Splash(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    resizeTwips(this, 6480, 1005);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 255, 192));
    setPalette(pal);
    setAutoFillBackground(true);

    m_info = new QLabel(QStringLiteral("Инициализация...."), this);
    m_info->setObjectName(QStringLiteral("lblInfo"));
    placeTwips(m_info, 120, 360, 6135, 255);
    m_info->setAlignment(Qt::AlignCenter);
    m_info->setAttribute(Qt::WA_TranslucentBackground);
    QPalette lp = m_info->palette();
    lp.setColor(QPalette::WindowText, QColor(0, 0, 255));
    m_info->setPalette(lp);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);
    m_info->setFont(font);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.center() - rect().center());
    }
    qApp->installEventFilter(this);
}

bool Splash::eventFilter(QObject *watched, QEvent *event)
{
    // The splash stays on top of the program's windows. Any other window that comes up while it is
    // shown (a message at start-up: a missing database, a refused account) would open under it,
    // its text and its buttons hidden; the splash steps aside for it instead.
    if (event->type() == QEvent::Show && watched != this && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->isWindow() && isVisible())
        hide();
    return false;
}

void Splash::setInfo(const QString &text)
{
    m_info->setText(text);
}

QString Splash::info() const
{
    return m_info->text();
}

} // namespace App
