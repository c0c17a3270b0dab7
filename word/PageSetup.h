#pragma once

namespace Word {

// The page of a document's one section, in twips (1/1440 inch): what the .doc's section properties
// say, and what every renderer of the document lays its text out on.
struct PageSetup {
    int width = 11906; // A4 portrait: 210 x 297 mm
    int height = 16838;
    int left = 1701; // 3 cm
    int right = 850; // 1.5 cm
    int top = 1134;  // 2 cm
    int bottom = 1134;

    int bodyWidth() const { return width - left - right; }
    int bodyHeight() const { return height - top - bottom; }
    bool landscape() const { return width > height; }
    bool operator==(const PageSetup &) const = default;
};

} // namespace Word
