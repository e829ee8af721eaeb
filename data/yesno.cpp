/*
 * Turns stored text into a yes/no value, trying the word first and a number second.
 */
#include "yesno.h"

#include <QString>

namespace vg::data {

bool readYesNo(QStringView text) {
    const QStringView t = text.trimmed();
    if (t.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double number = t.toDouble(&ok);
    return ok && number != 0.0;
}

} // namespace vg::data
