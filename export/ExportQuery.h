#pragma once

#include "export/ExportJob.h"

#include <QString>

#include <cstdint>

namespace Export {

// The choices of the export window that decide which applicants a document lists.
struct ExportChoice {
    std::int16_t kodOplat = 0; // form of payment
    std::int16_t kodForm = 0;  // form of study
    std::int16_t kodIdp = 0;   // order number (order and submission, when it counts)
    std::int16_t kodFac = 0;   // faculty (act)
    bool useOrder = true;      // "Учитывать приказ"
    DocumentKind kind = DocumentKind::Order;
};

// The export query: the applicants of one form of payment and one form of study, narrowed to the
// order number (order or submission with "Учитывать приказ" ticked) or to the faculty (act),
// joined with their faculty, specialty and department names and ordered by faculty, specialty,
// department and applicant so that each group's rows follow each other. Applicants whose faculty,
// specialty or department has no reference row drop out of the join. The text is fixed to the
// character (the committee's stored queries and older tools compare it), blanks included.
QString exportQuery(const ExportChoice &choice);

} // namespace Export
