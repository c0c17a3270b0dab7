#pragma once

#include <QComboBox>

namespace Shared {

// A pick-only drop-down list whose choice handler runs whenever code sets its selection and
// whenever the user picks an entry, also the entry already selected: picking the same faculty
// again reloads its specialties, as users expect. Connect to chosen(); position -1 means no
// selection.
//
// A wheel merely passing over a list picks nothing and gives it no focus: picking runs handlers that
// reload other lists or drop texts being edited. A list with the focus turns as usual.
class ChoiceList : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceList(QWidget *parent = nullptr);

    // Sets the selection from code and runs the choice handler, even when the list is disabled
    // or the position is already selected. Raises Store::Error 380 for a position the list lacks.
    void setListIndex(int position);
    int listIndex() const { return currentIndex(); }

signals:
    void chosen(int position);

protected:
    void wheelEvent(QWheelEvent *event) override;
};

} // namespace Shared
