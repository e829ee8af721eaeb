/*
 * Maps the shown tab and its row count to the button states; an unknown source leaves both buttons
 * off.
 */
#include "reportbuttons.h"

namespace vg::reports {

ReportButtons reportButtonsFor(int reportSource, int listRows) {
    switch (reportSource) {
    case FirmList:
    case RubricFirms:
    case BookmarkFirms:
        return {listRows > 0, listRows > 0};
    case ServicesPage:
    case StateBodiesPage:
        return {true, false};
    default:
        return {};
    }
}

} // namespace vg::reports
