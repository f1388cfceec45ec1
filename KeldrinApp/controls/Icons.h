#pragma once

#include <QString>

#include <optional>

namespace Platform {

// Our own drawings of the symbols the views name, on a 24 by 24 grid: an even-odd filled path
// and a round-capped stroked path, either of which may be empty.
struct IconShape {
    QString fill;
    QString stroke;
    double strokeWidth = 0;
};

namespace Icons {
// None for a name the table does not hold.
std::optional<IconShape> shape(const QString& name);
}

}  // namespace Platform
