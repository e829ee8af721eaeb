#pragma once

namespace vg::reports {

// Which list Print and Save act on, set by the tab that is shown.
enum ReportSource { FirmList = 0, RubricFirms = 1, BookmarkFirms = 2, ServicesPage = 3, StateBodiesPage = 4 };

struct ReportButtons {
    bool print = false;
    bool save = false;
};

// The enabling rule of the Print and Save buttons: a list tab needs rows to report; the
// reference pages can be printed but not saved.
ReportButtons reportButtonsFor(int reportSource, int listRows);

} // namespace vg::reports
