/*
 * Builds the modal "about" dialog with the program's icon, title, version and texts, a button that
 * closes it and one that starts the system information. Positions and sizes are given in twips and
 * converted for the screen, while the separator lines have their thickness in pixels. The widgets
 * are children of the dialog, which deletes them with itself. showAbout creates the dialog, runs
 * it and returns once it is closed.
 */
#include "info/AboutWindow.h"

#include "KerlanVersion.h"
#include "app/Captions.h"
#include "app/MessageBox.h"
#include "app/Twips.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace Info {

namespace {

// The rectangle is in twips. Text wider than it wraps downwards from the top left corner, and the
// label does not grow.
QLabel *addLabel(QWidget *parent, const char *name, const QString &text, int x, int y, int w, int h)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    App::placeTwips(label, x, y, w, h);
    return label;
}

// One line of the etched separator: a grey line with a white one just below it.
QFrame *addLine(QWidget *parent, const char *name, const QColor &colour, int x, int y, int right, int pixels)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    // A plain frame leaves its background unpainted unless this is on; the fill then takes the
    // palette's Window colour, set just below.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    // The 15 only completes the call: the converted height is not used, and pixels sets the
    // thickness instead. The width comes from the right edge, so 90 to 5654 makes 5564 twips.
    const QRect place = App::twipsRect(x, y, right - x, 15);
    line->setGeometry(place.x(), place.y(), place.width(), pixels);
    return line;
}

} // namespace

// Major, minor and patch are joined with dots, so 1, 4 and 2 would give "Версия 1.4.2".
QString versionLine()
{
    return QStringLiteral("Версия ") + QString::number(KERLAN_VERSION_MAJOR) + QStringLiteral(".") +
           QString::number(KERLAN_VERSION_MINOR) + QStringLiteral(".") + QString::number(KERLAN_VERSION_PATCH);
}

AboutWindow::AboutWindow(App::MessageBoxInterface &box, SystemInfoPlatform platform, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_box(box), m_platform(std::move(platform))
{
    setObjectName(QStringLiteral("frmAbout"));
    setModal(true);
    setWindowTitle(QStringLiteral("О программе ") + kApplicationTitle);
    setFixedSize(App::twipsToPixels(5730), App::twipsToPixels(3555));

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("picIcon"));
    // Falls back to the style's desktop icon when the application has set none.
    const QIcon programIcon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_DesktopIcon)
                                                                  : QApplication::windowIcon();
    const int side = App::twipsToPixels(540);
    icon->setPixmap(programIcon.pixmap(side, side));
    App::placeTwips(icon, 240, 240, 540, 540);

    QLabel *title = addLabel(this, "lblTitle", kApplicationTitle, 1050, 240, 3885, 480);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    title->setFont(big);
    addLabel(this, "lblVersion", versionLine(), 1050, 780, 3885, 225);
    addLabel(this, "lblDescription", kDescription, 1050, 1125, 3885, 1170);
    addLabel(this, "lblDisclaimer", kDisclaimer, 255, 2625, 3870, 825);

    addLine(this, "Line1_1", palette().color(QPalette::Mid), 90, 2445, 5654, 1);
    // Made after the grey line, so it lies on top where the two overlap. It starts 15 twips lower
    // and further right, which is one pixel at 96 dpi.
    addLine(this, "Line1_0", Qt::white, 105, 2460, 5654, 2);

    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    App::placeTwips(ok, 4245, 2625, 1260, 345);
    // Escape closes a dialog through reject(); Enter presses the default button.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *sysInfo = new QPushButton(QStringLiteral("О &системе…"), this);
    sysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    sysInfo->setAccessibleName(QStringLiteral("О системе… (сведения об этом компьютере)"));
    // Keeps this button from becoming the default one when it takes the focus, so that OK stays
    // the default.
    sysInfo->setAutoDefault(false);
    App::placeTwips(sysInfo, 4260, 3075, 1245, 345);
    // Uses the members, since the platform parameter has been moved from by the time of a click.
    connect(sysInfo, &QPushButton::clicked, this, [this] { startSysInfo(m_platform, m_box); });

    // There may be no primary screen, and then the dialog keeps its default place. The centring
    // relies on the fixed size set above and on the area left free by taskbars.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    ok->setFocus();
}

void showAbout(App::MessageBoxInterface &box, SystemInfoPlatform platform, QWidget *parent)
{
    // exec blocks until the dialog closes, so a local object is enough and box is needed only for
    // the length of this call.
    AboutWindow window(box, std::move(platform), parent);
    window.exec();
}

} // namespace Info
