#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace App {

// The in-memory copy of one reference table. Slots count from 1 (slot 0 is unused), in the order
// the record set delivered the rows; entry p of a choice list filled from it stands for kod[p + 1].
struct LookupList {
    std::vector<std::int16_t> kod{0};
    QStringList naim{QString()};
    QStringList shifr{QString()}; // specialties only
    std::int16_t count = 0;

    // Replaces the arrays whole with n empty slots.
    void resize(int n)
    {
        kod.assign(static_cast<std::size_t>(n) + 1, 0);
        naim = QStringList();
        shifr = QStringList();
        for (int i = 0; i <= n; ++i) {
            naim.append(QString());
            shifr.append(QString());
        }
        count = static_cast<std::int16_t>(n);
    }
};

} // namespace App
