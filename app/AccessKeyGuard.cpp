#include "app/AccessKeyGuard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace App {

namespace {

// Whether a key press is an access key: Alt held with a key that has text, Control not held
// (Control with Alt is AltGr on Windows keyboards, which types).
bool isAccessKey(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const QString text = event.text();
    return (modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier) && !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

// Sees each key press before the control it is for: by then the shortcut map has already had it,
// so an Alt key still arriving here is one that no enabled control took.
class AccessKeyGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        // An open menu finds its items by their letters itself.
        if (qobject_cast<QMenu *>(watched) || qobject_cast<QMenuBar *>(watched))
            return false;
        return isAccessKey(*static_cast<QKeyEvent *>(event));
    }
};

} // namespace

void installAccessKeyGuard(QCoreApplication &app)
{
    static const char *const kName = "kerlanAccessKeyGuard";
    if (app.findChild<QObject *>(QLatin1String(kName), Qt::FindDirectChildrenOnly))
        return;
    auto *guard = new AccessKeyGuard(&app);
    guard->setObjectName(QLatin1String(kName));
    app.installEventFilter(guard);
}

} // namespace App
