#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class QWidget;

namespace Shared {

// The whole text a control shows at `pos` (its own coordinates; for a grid, its viewport's) when
// that text does not fit the control and is cut or elided; empty when it fits or the control shows
// no text there. Knows text fields, lists, grids and labels.
QString truncatedText(const QWidget *control, QPoint pos);

// The controls of a window keep their fixed sizes, so a long name ("Филологический фа…", a long
// double surname) is cut: over such a control the tool tip shows the whole text. A control whose
// text fits, or whose own tool tip holds the whole text, shows its own tool tip, if it has one.
class TextTips : public QObject {
    Q_OBJECT
public:
    // Watches every text field, list, grid and label under `window` at the time of the call.
    explicit TextTips(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace Shared
